/*
 * Counts, trims and measures UTF-8 text from lead bytes alone and converts between UTF-8 and CP932
 * through iconv. The Iconv wrapper converts through a 4096-byte buffer. It stops at the first
 * sequence it cannot take, so each caller substitutes a mark, steps past the bad input and
 * resumes. Each converting function keeps one converter per thread and resets it before each text,
 * so no shift state leaks from one text into the next.
 */
#include "io/text.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace pna {

namespace {

// Length of the UTF-8 sequence that starts with byte c (1 for a stray byte).
size_t seq_len(unsigned char c) {
    // Continuation bytes 0x80 to 0xBF and bytes from 0xF8 up fall to the final return 1, so a scan
    // never stalls on them.
    if (c < 0x80) return 1;
    if ((c & 0xE0) == 0xC0) return 2;
    if ((c & 0xF0) == 0xE0) return 3;
    if ((c & 0xF8) == 0xF0) return 4;
    return 1;
}

char32_t decode_at(std::string_view s, size_t i, size_t len) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (len == 1) return c;
    // The mask keeps the payload bits of the lead byte: 0x1F for 2 bytes, 0x0F for 3, 0x07 for 4.
    // "あ" (E3 81 82) gives 0x3, then 0xC1, then 0x3042; the loop stops at the end of a truncated
    // sequence.
    char32_t cp = c & (0x7F >> len);
    for (size_t k = 1; k < len && i + k < s.size(); ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return cp;
}

class Iconv {
  public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("文字コード変換を準備できません: ") + from);
    }
    ~Iconv() { iconv_close(cd_); }
    Iconv(const Iconv&) = delete;
    // Back to the initial shift state, for a new text.
    void reset() { iconv(cd_, nullptr, nullptr, nullptr, nullptr); }
    Iconv& operator=(const Iconv&) = delete;

    // Converts as much as possible; returns false at an invalid or incomplete
    // input sequence, leaving in/left at it.
    bool convert(const char*& in, size_t& left, std::string& out) {
        char buf[4096];
        while (left > 0) {
            char* o = buf;
            size_t oleft = sizeof buf;
            char* src = const_cast<char*>(in);
            // E2BIG only means buffer is full: its bytes are appended and the loop continues with
            // a fresh buffer.
            size_t r = iconv(cd_, &src, &left, &o, &oleft);
            out.append(buf, static_cast<size_t>(o - buf));
            in = src;
            if (r == static_cast<size_t>(-1) && errno != E2BIG) {
                // Resetting after an invalid or incomplete sequence leaves the converter in its
                // initial state for the resumed input.
                iconv(cd_, nullptr, nullptr, nullptr, nullptr);
                return false;
            }
        }
        return true;
    }

  private:
    iconv_t cd_;
};

}  // namespace

bool is_ascii(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

size_t utf8_char_length(unsigned char b) {
    return seq_len(b);
}

size_t char_count(std::string_view s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); i += seq_len(static_cast<unsigned char>(s[i]))) ++n;
    return n;
}

std::string last_chars(std::string_view s, size_t n) {
    size_t total = char_count(s);
    if (total <= n) return std::string(s);
    size_t skip = total - n, i = 0;
    while (skip-- > 0) i += seq_len(static_cast<unsigned char>(s[i]));
    return std::string(s.substr(std::min(i, s.size())));
}

size_t display_width(std::string_view s) {
    size_t w = 0;
    for (size_t i = 0; i < s.size();) {
        size_t len = seq_len(static_cast<unsigned char>(s[i]));
        char32_t cp = decode_at(s, i, len);
        // Half-width katakana U+FF61 to U+FF9F take one byte in CP932, hence one column; "ｱア"
        // measures 1 + 2 = 3.
        w += (cp < 0x80 || (cp >= 0xFF61 && cp <= 0xFF9F)) ? 1 : 2;
        i += len;
    }
    return w;
}

std::string cp932_to_utf8(std::string_view bytes) {
    // ASCII is the same in CP932 and UTF-8, so it is returned without creating a converter.
    if (is_ascii(bytes)) return std::string(bytes);
    // One converter per thread, kept for the life of the thread.
    thread_local Iconv cv("UTF-8", "CP932");
    cv.reset();
    std::string out;
    out.reserve(bytes.size() * 3 / 2);
    const char* in = bytes.data();
    size_t left = bytes.size();
    while (!cv.convert(in, left, out)) {
        out += "\xEF\xBF\xBD";  // U+FFFD
        // Exactly one byte is skipped after a bad sequence, so a stray lead byte does not swallow
        // a valid character after it.
        ++in;
        --left;
    }
    return out;
}

void append_cp932(std::string& out, std::string_view utf8) {
    if (is_ascii(utf8)) {
        out.append(utf8);
        return;
    }
    thread_local Iconv cv("CP932", "UTF-8");
    cv.reset();
    const char* in = utf8.data();
    size_t left = utf8.size();
    while (!cv.convert(in, left, out)) {
        out += '?';
        // The whole UTF-8 character is skipped, giving one '?' per character. The length is
        // clamped to what is left so that a truncated sequence at the end never runs past the
        // input.
        size_t len = seq_len(static_cast<unsigned char>(*in));
        len = std::min(len, left);
        in += len;
        left -= len;
    }
}

std::string to_data_file_bytes(std::string_view utf8) {
    std::string crlf;
    // One extra byte per 32 allows for the inserted carriage returns without a reallocation in
    // most texts.
    crlf.reserve(utf8.size() + utf8.size() / 32);
    for (char c : utf8) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    return utf8_to_cp932(crlf);
}

std::string utf8_to_cp932(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    append_cp932(out, utf8);
    return out;
}

bool is_valid_utf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t len = seq_len(c);
        if (len == 1) {
            // A lone continuation byte or a lead byte of 0xF8 or above has seq_len 1 but is not
            // ASCII, so it fails here.
            if (c >= 0x80) return false;
            ++i;
            continue;
        }
        if (i + len > s.size()) return false;
        for (size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        char32_t cp = decode_at(s, i, len);
        // Rejects overlong forms, such as C0 80 for U+0000, as well as surrogates and values
        // beyond U+10FFFF.
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
            cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

}  // namespace pna
