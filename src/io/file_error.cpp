/*
 * Turns an errno value into the short Japanese cause that file messages show.
 */
#include "io/file_error.h"

#include <cerrno>
#include <cstring>

namespace pna {

std::string file_error_cause(int err) {
    switch (err) {
        case ENOENT:
            return "ファイルがありません";
        case EACCES:
        case EPERM:
            return "権限がありません";
        case EISDIR:
            return "フォルダです";
        case ENOSPC:
            return "ディスクがいっぱいです";
        case EDQUOT:
            return "ディスクの割り当てを超えました";
        case EROFS:
            return "読み取り専用のファイルシステムです";
        case ENAMETOOLONG:
            return "名前が長すぎます";
        case ENOTDIR:
            return "途中のフォルダがありません";
        case EIO:
            return "入出力エラーです";
        default:
            // Any other error falls back to the C library's own message text.
            return std::strerror(err);
    }
}

}  // namespace pna
