// Text helpers shared by the output channel and the readers: UTF-8 character
// counts, display columns (a character that takes two bytes in CP932 takes two
// columns) and the CP932 codec.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pna {

// Length in bytes of the UTF-8 character that starts with byte b (1 for a
// stray byte).
size_t utf8_char_length(unsigned char b);

// Number of characters (code points) of a UTF-8 text.
size_t char_count(std::string_view utf8);

// The last n characters of a UTF-8 text (the whole text when it is shorter).
std::string last_chars(std::string_view utf8, size_t n);

// Display columns of a UTF-8 text: 1 for ASCII and half-width katakana, 2 for
// every other character, as the text takes in CP932.
size_t display_width(std::string_view utf8);

// CP932 bytes to UTF-8. Bytes that form no CP932 character become U+FFFD.
std::string cp932_to_utf8(std::string_view bytes);

// UTF-8 to CP932 bytes. Characters that CP932 cannot hold become "?".
std::string utf8_to_cp932(std::string_view utf8);
// A text made in UTF-8 with '\n' line ends as a data file holds it: CR LF
// line ends, CP932.
std::string to_data_file_bytes(std::string_view utf8);
// The same, appended to out. A text of ASCII only is copied as it is (CP932
// keeps ASCII unchanged); the converter is made once per thread.
void append_cp932(std::string& out, std::string_view utf8);

// True when every byte is ASCII (below 0x80).
bool is_ascii(std::string_view text);

// True when the bytes are well-formed UTF-8.
bool is_valid_utf8(std::string_view bytes);

}  // namespace pna
