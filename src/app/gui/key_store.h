// The program's own key store, standing in for the machine's registry: a
// settings file of keys holding named string and number values, read by
// read_key_value. It serves show_system_info, which starts a system-information
// program from the version dialog.
//
// File format (UTF-8), e.g. ~/.config/pna/keys.conf or /etc/xdg/pna/keys.conf:
//   # comment
//   [LOCAL_MACHINE\SOFTWARE\Microsoft\Shared Tools\MSINFO]
//   PATH = string:/usr/bin/hardinfo
//   Level = number:0x00000100
// Key and value names compare without regard to case. A line that does not
// parse is ignored.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace pna::gui {

enum class KeyRoot { LocalMachine, CurrentUser };

class KeyStore {
  public:
    enum class Type { String, Number };
    struct Value {
        Type type;
        std::string data;  // as stored: a string with its terminating NUL, a number as 4 bytes, low
                           // byte first
    };

    // The store of the program's settings file; empty when there is none.
    static KeyStore load_default();
    static KeyStore load(const QString& path);
    static KeyStore parse(const std::string& text);

    // The raw value, or nullptr when the key or the value does not exist.
    const Value* find(KeyRoot root, const std::string& key_name,
                      const std::string& value_name) const;

    void set_string(KeyRoot root, const std::string& key_name, const std::string& value_name,
                    const std::string& text);
    void set_number(KeyRoot root, const std::string& key_name, const std::string& value_name,
                    uint32_t n);
    void set_raw(KeyRoot root, const std::string& key_name, const std::string& value_name, Value v);

  private:
    static std::string id(KeyRoot root, const std::string& key_name, const std::string& value_name);
    std::map<std::string, Value> values_;
};

// Reads one value of a key into key_value. A string value gives its text
// without the terminating NUL; a 32-bit number value gives its bytes as hex
// digits, last byte first, read back as a number (decimal text). Returns
// false with an empty key_value when the key or the value cannot be read,
// including a value longer than the 1024-byte read buffer.
bool read_key_value(const KeyStore& store, KeyRoot root, const std::string& key_name,
                    const std::string& value_name, std::string& key_value);

// Starts a program without arguments and without a shell; true if it started.
using Launcher = std::function<bool(const QString& program)>;

// show_system_info without its message: tries the program named by the value
// "PATH" of "SOFTWARE\Microsoft\Shared Tools\MSINFO", then "MSINFO32.EXE" in
// the folder named by the value "MSINFO" of "SOFTWARE\Microsoft\Shared Tools
// Location", then a known system-information program found in search_dirs
// (the PATH when empty). A program is started only when it is an existing
// executable file. Returns the program started, or an empty text when none
// could be.
QString start_system_info(const KeyStore& store, const Launcher& launch,
                          const QStringList& search_dirs = {});

// Starts a program detached, directly (no shell).
bool launch_detached(const QString& program);

}  // namespace pna::gui
