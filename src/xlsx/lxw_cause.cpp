/*
 * Turns a libxlsxwriter error code into a Japanese message. File, temporary-file and zip failures
 * also get the system cause taken from errno. Memory, sheet-name, cell-string and sheet-index
 * errors get a fixed message, and any other code is shown with its number.
 */
#include "xlsx/lxw_cause.h"

#include <cerrno>

#include "io/file_error.h"

namespace pna {

// Why libxlsxwriter could not write, in the words of this program; the cause
// of a failed system call rides along where the library left it in errno.
std::string lxw_cause(lxw_error e) {
    // errno is read before any string is built, because building one may allocate and change it.
    const int err = errno;
    // When errno is 0 nothing is added, so only a caller that cleared errno before the failing
    // call gets a cause that belongs to it.
    const std::string system = err ? "、" + file_error_cause(err) : std::string();
    switch (e) {
        case LXW_ERROR_MEMORY_MALLOC_FAILED:
            return "メモリが足りません";
        case LXW_ERROR_CREATING_XLSX_FILE:
            return "ファイルを作れません" + system;
        case LXW_ERROR_CREATING_TMPFILE:
        case LXW_ERROR_READING_TMPFILE:
            return "作業用の一時ファイルを使えません" + system;
        case LXW_ERROR_ZIP_FILE_OPERATION:
        case LXW_ERROR_ZIP_PARAMETER_ERROR:
        case LXW_ERROR_ZIP_BAD_ZIP_FILE:
        case LXW_ERROR_ZIP_INTERNAL_ERROR:
        case LXW_ERROR_ZIP_FILE_ADD:
        case LXW_ERROR_ZIP_CLOSE:
            return "ファイルに書き込めません (ディスクの空きや権限を確かめてください)" + system;
        case LXW_ERROR_SHEETNAME_ALREADY_USED:
            return "同じ名前のシートが二つあります";
        case LXW_ERROR_SHEETNAME_LENGTH_EXCEEDED:
        case LXW_ERROR_SHEETNAME_START_END_APOSTROPHE:
        case LXW_ERROR_INVALID_SHEETNAME_CHARACTER:
            return "シート名に使えない名前です";
        case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
        case LXW_ERROR_255_STRING_LENGTH_EXCEEDED:
            return "セルの文字列が長すぎます";
        case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE:
            return "表が大きすぎます (行か列がシートに収まりません)";
        default:
            return "ワークブックの書き出しに失敗しました (エラー番号 " +
                   std::to_string(static_cast<int>(e)) + ")";
    }
}

}  // namespace pna
