/*
 * Reads a text file of keys and typed values into a map and answers registry-style lookups from
 * it. parse turns section lines and name=type:value lines into entries stored through set_string
 * and set_number, which keep the raw bytes such a value would hold; read_key_value turns those
 * bytes back into text. start_system_info tries two stored locations for a system-information
 * program, then a list of known program names, launching the first usable one through the given
 * launcher.
 */
#include "app/gui/key_store.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <sstream>

namespace pna::gui {

namespace {

// Stored values longer than this many bytes are refused by read_key_value.
constexpr size_t kReadBuffer = 1024;

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string trim(const std::string& s) {
    // Only spaces, tabs and carriage returns are trimmed, so a file with CRLF line ends reads like
    // one with LF.
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

bool starts_with_ci(const std::string& s, const std::string& prefix) {
    // prefix must already be lower case, since only s is lowered.
    return s.size() >= prefix.size() && lower(s.substr(0, prefix.size())) == prefix;
}

bool parse_number(const std::string& text, uint32_t& n) {
    std::string t = trim(text);
    int base = 10;
    // A 0x or 0X prefix with at least one character after it switches to base 16: "0x1F" gives 31,
    // while "0x" alone stays base 10 and fails.
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        t = t.substr(2);
        base = 16;
    }
    if (t.empty()) return false;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), n, base);
    // The whole text must be digits of the base; a sign, a trailing letter or a value above
    // 4294967295 fails.
    return ec == std::errc() && p == t.data() + t.size();
}

bool usable_program(const QString& path) {
    QFileInfo f(path);
    // Only an existing regular file with execute permission counts.
    return !path.isEmpty() && f.exists() && f.isFile() && f.isExecutable();
}

}  // namespace

std::string KeyStore::id(KeyRoot root, const std::string& key_name, const std::string& value_name) {
    // Key and value names are lowered, so lookups ignore case; the newline between them cannot
    // occur in names that parse reads line by line.
    return std::string(root == KeyRoot::LocalMachine ? "local_machine" : "current_user") + "\\" +
           lower(key_name) + "\n" + lower(value_name);
}

KeyStore KeyStore::parse(const std::string& text) {
    KeyStore store;
    std::istringstream in(text);
    std::string raw;
    bool have_key = false;
    KeyRoot root = KeyRoot::LocalMachine;
    std::string key;
    while (std::getline(in, raw)) {
        std::string line = trim(raw);
        // Blank lines and lines starting with # or ; are skipped as comments.
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        if (line.front() == '[') {
            // Every section line first drops the current key, so values under a malformed or
            // unknown section are skipped until a valid one.
            have_key = false;
            if (line.back() != ']') continue;
            std::string path = line.substr(1, line.size() - 2);
            size_t sep = path.find('\\');
            if (sep == std::string::npos) continue;
            std::string r = lower(path.substr(0, sep));
            if (r == "local_machine") {
                root = KeyRoot::LocalMachine;
            } else if (r == "current_user") {
                root = KeyRoot::CurrentUser;
            } else {
                continue;
            }
            // The key keeps its case here; id lowers it both when storing and when looking up.
            key = path.substr(sep + 1);
            have_key = true;
            continue;
        }
        size_t eq = line.find('=');
        if (!have_key || eq == std::string::npos) continue;
        std::string name = trim(line.substr(0, eq));
        std::string value = trim(line.substr(eq + 1));
        if (name.empty()) continue;
        // substr(7) drops the seven-character type prefix; a value with neither prefix, or a
        // number that does not parse, is left out.
        if (starts_with_ci(value, "string:")) {
            store.set_string(root, key, name, value.substr(7));
        } else if (starts_with_ci(value, "number:")) {
            uint32_t n = 0;
            if (parse_number(value.substr(7), n)) store.set_number(root, key, name, n);
        }
    }
    return store;
}

KeyStore KeyStore::load(const QString& path) {
    QFile f(path);
    // A missing or unreadable file gives an empty store, in which every lookup fails.
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly)) return {};
    QByteArray bytes = f.readAll();
    return parse(bytes.toStdString());
}

KeyStore KeyStore::load_default() {
    // locate gives an empty path when pna/keys.conf is in no config folder, and load then returns
    // an empty store.
    return load(QStandardPaths::locate(QStandardPaths::GenericConfigLocation,
                                       QStringLiteral("pna/keys.conf")));
}

const KeyStore::Value* KeyStore::find(KeyRoot root, const std::string& key_name,
                                      const std::string& value_name) const {
    auto it = values_.find(id(root, key_name, value_name));
    return it == values_.end() ? nullptr : &it->second;
}

void KeyStore::set_raw(KeyRoot root, const std::string& key_name, const std::string& value_name,
                       Value v) {
    values_[id(root, key_name, value_name)] = std::move(v);
}

void KeyStore::set_string(KeyRoot root, const std::string& key_name, const std::string& value_name,
                          const std::string& text) {
    // Strings are stored with a terminating NUL, which read_key_value strips again.
    set_raw(root, key_name, value_name, {Type::String, text + '\0'});
}

void KeyStore::set_number(KeyRoot root, const std::string& key_name, const std::string& value_name,
                          uint32_t n) {
    std::string bytes;
    // Four bytes, least significant first: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((n >> (8 * i)) & 0xFF);
    set_raw(root, key_name, value_name, {Type::Number, bytes});
}

bool read_key_value(const KeyStore& store, KeyRoot root, const std::string& key_name,
                    const std::string& value_name, std::string& key_value) {
    key_value.clear();
    const KeyStore::Value* v = store.find(root, key_name, value_name);
    if (!v || v->data.size() > kReadBuffer) return false;
    if (v->type == KeyStore::Type::String) {
        std::string text = v->data;
        if (!text.empty() && text.back() == '\0') text.pop_back();
        key_value = text;
        return true;
    }
    // A number must be exactly four bytes; any other length is refused.
    if (v->data.size() != 4) return false;
    // Every byte as two hex digits, the last byte first: the number itself.
    static const char* kHex = "0123456789ABCDEF";
    std::string hex;
    for (size_t i = v->data.size(); i-- > 0;) {
        auto b = static_cast<unsigned char>(v->data[i]);
        hex += kHex[b >> 4];
        hex += kHex[b & 0xF];
    }
    uint32_t n = 0;
    // Continuing the example, bytes 04 03 02 01 give the hex text 01020304 and so 16909060, the
    // stored number.
    std::from_chars(hex.data(), hex.data() + hex.size(), n, 16);
    key_value = std::to_string(n);
    return true;
}

QString start_system_info(const KeyStore& store, const Launcher& launch,
                          const QStringList& search_dirs) {
    std::string value;
    if (read_key_value(store, KeyRoot::LocalMachine, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO",
                       "PATH", value)) {
        QString program = QString::fromStdString(value);
        if (usable_program(program) && launch(program)) return program;
    }
    if (read_key_value(store, KeyRoot::LocalMachine, "SOFTWARE\\Microsoft\\Shared Tools Location",
                       "MSINFO", value) &&
        !value.empty()) {
        // The second is a folder, to which the program's file name is appended.
        QString program = QString::fromStdString(value) + QStringLiteral("/MSINFO32.EXE");
        if (usable_program(program) && launch(program)) return program;
    }
    // Then known program names are looked up in search_dirs; one that is found but fails to launch
    // moves the search on to the next.
    static const char* const kKnown[] = {"hardinfo2", "hardinfo", "kinfocenter",
                                         "gnome-system-monitor"};
    for (const char* name : kKnown) {
        QString program = QStandardPaths::findExecutable(QString::fromLatin1(name), search_dirs);
        if (usable_program(program) && launch(program)) return program;
    }
    // Empty means nothing was started, which the dialogs report to the user.
    return {};
}

bool launch_detached(const QString& program) {
    // The program runs on its own with no arguments and is not waited for.
    return QProcess::startDetached(program, QStringList{});
}

}  // namespace pna::gui
