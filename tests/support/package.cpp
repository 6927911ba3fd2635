/*
 * Writes zip packages with libzip from members held in memory, and builds on that a bare one-sheet
 * spreadsheet workbook whose rows, shared strings and styles the caller passes as XML fragments.
 * write_package adds each member from its buffer, and the bytes are only written out when the
 * archive is closed. write_one_sheet_workbook just assembles the seven member texts and hands them
 * to write_package.
 */
#include "support/package.h"

#include <zip.h>

#include <stdexcept>

namespace pna::test {

// Each member is added from a buffer that libzip must not free (last argument 0), so the strings
// in members have to stay alive until zip_close returns. ZIP_TRUNCATE replaces any file already at
// path.
void write_package(const std::filesystem::path& path, const std::vector<Member>& members) {
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z) throw std::runtime_error("cannot create " + path.string());
    for (const auto& [name, bytes] : members) {
        zip_source_t* s = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
        // A source that zip_file_add did not accept still belongs to the caller, so it is freed
        // here. Discarding the archive means no partial package is written.
        if (!s || zip_file_add(z, name.c_str(), s, ZIP_FL_OVERWRITE) < 0) {
            if (s) zip_source_free(s);
            zip_discard(z);
            throw std::runtime_error("cannot add " + name);
        }
    }
    // The buffers are read when the package is closed.
    if (zip_close(z) != 0) {
        // A failed zip_close leaves the archive open, so it is discarded before throwing.
        zip_discard(z);
        throw std::runtime_error("cannot write " + path.string());
    }
}

// [Content_Types].xml is an empty Types element with no entries. The workbook's relationships
// point at the sheet and styles by paths relative to xl/, but at the shared strings by an absolute
// package path, so one package holds both target forms.
void write_one_sheet_workbook(const std::filesystem::path& path, const std::string& sheet_rows,
                              const std::string& shared_strings, const std::string& styles) {
    const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const std::string pkg = "http://schemas.openxmlformats.org/package/2006/relationships";
    write_package(
        path,
        {{"[Content_Types].xml",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
          "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
         {"_rels/.rels", "<?xml version=\"1.0\"?><Relationships xmlns=\"" + pkg +
                             "\"><Relationship Id=\"rId1\" Type=\"" + rel +
                             "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
         {"xl/workbook.xml", "<?xml version=\"1.0\"?><workbook xmlns=\"" + main + "\" xmlns:r=\"" +
                                 rel +
                                 "\"><sheets><sheet name=\"S\" sheetId=\"1\" "
                                 "r:id=\"rId1\"/></sheets></workbook>"},
         {"xl/_rels/workbook.xml.rels",
          "<?xml version=\"1.0\"?><Relationships xmlns=\"" + pkg +
              "\"><Relationship Id=\"rId1\" Type=\"" + rel +
              "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" +
              rel +
              "/sharedStrings\" Target=\"/xl/sharedStrings.xml\"/><Relationship Id=\"rId3\" "
              "Type=\"" +
              rel + "/styles\" Target=\"styles.xml\"/></Relationships>"},
         {"xl/worksheets/sheet1.xml", "<?xml version=\"1.0\"?><worksheet xmlns=\"" + main +
                                          "\"><sheetData>" + sheet_rows +
                                          "</sheetData></worksheet>"},
         {"xl/sharedStrings.xml",
          "<?xml version=\"1.0\"?><sst xmlns=\"" + main + "\">" + shared_strings + "</sst>"},
         {"xl/styles.xml", "<?xml version=\"1.0\"?><styleSheet xmlns=\"" + main + "\">" + styles +
                               "</styleSheet>"}});
}

}  // namespace pna::test
