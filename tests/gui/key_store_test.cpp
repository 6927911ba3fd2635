// The key store in place of the registry: read_key_value and show_system_info.
#include "app/gui/key_store.h"

#include <gtest/gtest.h>

#include <QFile>
#include <filesystem>
#include <fstream>

#include "support/files.h"
#include "support/scripted_console.h"

namespace pna::gui {
namespace {

// The two keys start_system_info consults: the PATH value of the first names a program, and the
// MSINFO value of the second names a folder that holds MSINFO32.EXE.
const char* kMsinfo = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
const char* kLocation = "SOFTWARE\\Microsoft\\Shared Tools Location";

// Sections are "[ROOT\key]" lines and values are "name = type:data"; the case lines below read
// only from the LocalMachine root.
TEST(read_key_value, StringAndNumberValues) {
    KeyStore store = KeyStore::parse(
        "# system information\n"
        "[LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\n"
        "PATH = string:/opt/info/bin/sysinfo\n"
        "Empty = string:\n"
        "Level = number:0x00000100\n"
        "Big = number:0xFFFFFFFF\n"
        "Small = number:7\n"
        "Bad = number:0x1FFFFFFFF\n"
        "[CURRENT_USER\\Other]\n"
        "PATH = string:user\n");
    // found is read_key_value's return, and text is what the output string must hold afterwards,
    // whether or not the read succeeded.
    struct Case {
        std::string key, value;
        bool found;
        std::string text;
    } cases[] = {
        {kMsinfo, "PATH", true, "/opt/info/bin/sysinfo"},
        {"software\\microsoft\\shared tools\\msinfo", "path", true,
         "/opt/info/bin/sysinfo"},  // any case
        {kMsinfo, "Empty", true, ""},
        // Bytes 00 01 00 00, last byte first as two hex digits each: "00000100" = 256
        // (one digit per byte would give "0010" = 16).
        {kMsinfo, "Level", true, "256"},
        {kMsinfo, "Big", true, "4294967295"},  // FFFFFFFF, an unsigned 32-bit number
        {kMsinfo, "Small", true, "7"},
        {kMsinfo, "Bad", false, ""},  // more than 32 bits: never stored
        {kMsinfo, "Missing", false, ""},
        {kLocation, "MSINFO", false, ""},
        {"Other", "PATH", false, ""},  // a key of the other root
    };
    for (const Case& c : cases) {
        // Starting from a non-empty value shows that a failed read clears the output rather than
        // leaving it untouched.
        std::string text = "stale";
        EXPECT_EQ(read_key_value(store, KeyRoot::LocalMachine, c.key, c.value, text), c.found)
            << c.value;
        EXPECT_EQ(text, c.text) << c.value;
    }
}

// The read buffer is 1024 bytes including the terminator, so 1023 characters fit and 1024 do not.
TEST(read_key_value, TerminatorAndReadBuffer) {
    KeyStore store;
    store.set_string(KeyRoot::LocalMachine, "K", "fits",
                     std::string(1023, 'a'));  // 1023 + NUL = 1024 bytes
    store.set_string(KeyRoot::LocalMachine, "K", "long", std::string(1024, 'a'));
    // A string stored without its terminator keeps its last character.
    store.set_raw(KeyRoot::LocalMachine, "K", "raw", {KeyStore::Type::String, "abc"});
    std::string text;
    EXPECT_TRUE(read_key_value(store, KeyRoot::LocalMachine, "K", "fits", text));
    EXPECT_EQ(text.size(), 1023u);
    EXPECT_FALSE(read_key_value(store, KeyRoot::LocalMachine, "K", "long", text));
    // A value too long for the buffer is a failed read, and the output is emptied.
    EXPECT_TRUE(text.empty());
    EXPECT_TRUE(read_key_value(store, KeyRoot::LocalMachine, "K", "raw", text));
    EXPECT_EQ(text, "abc");
}

// A program file in a temporary folder.
std::string make_program(const test::TempDir& dir, const std::string& name, bool executable) {
    auto p = dir / name;
    std::ofstream(p) << "#!/bin/sh\n";
    // Only the owner-execute bit decides whether start_system_info may start the file; owner_read
    // alone makes it plain.
    std::filesystem::permissions(
        p, executable ? std::filesystem::perms::owner_all : std::filesystem::perms::owner_read);
    return p.string();
}

// The ways are tried in order: the first key's PATH, the second key's folder, then the search
// folders; a successful start returns the program's path.
TEST(show_system_info, TriesTheKeysThenThePathAndStartsOnlyExecutables) {
    test::TempDir dir;
    std::string good = make_program(dir, "info", true);
    std::string plain = make_program(dir, "notes", false);
    std::filesystem::create_directory(dir / "tools");
    std::string msinfo32 = make_program(dir, "tools/MSINFO32.EXE", true);
    std::filesystem::create_directory(dir / "bin");
    std::string known = make_program(dir, "bin/hardinfo", true);

    std::vector<QString> started;
    // The launcher records every program handed to it and reports success, so the count at the end
    // shows what was actually started.
    Launcher launch = [&](const QString& program) {
        started.push_back(program);
        return true;
    };
    QStringList search = {QString::fromStdString((dir / "bin").string())};
    // This folder is never created, so searching it finds nothing.
    QStringList nowhere = {QString::fromStdString((dir / "nothing").string())};

    KeyStore store;
    store.set_string(KeyRoot::LocalMachine, kMsinfo, "PATH", good);
    EXPECT_EQ(start_system_info(store, launch, search).toStdString(), good);

    // Not executable, or a command line rather than a file: never started, the next way is tried.
    store.set_string(KeyRoot::LocalMachine, kMsinfo, "PATH", plain);
    store.set_string(KeyRoot::LocalMachine, kLocation, "MSINFO", (dir / "tools").string());
    // The non-executable "notes" is skipped, and MSINFO32.EXE inside the named folder is started.
    EXPECT_EQ(start_system_info(store, launch, search).toStdString(), msinfo32);
    store.set_string(KeyRoot::LocalMachine, kMsinfo, "PATH", good + "; rm -rf /");
    EXPECT_EQ(start_system_info(store, launch, search).toStdString(), msinfo32);

    // With no keys at all, hardinfo is found in the search folder.
    EXPECT_EQ(start_system_info(KeyStore{}, launch, search).toStdString(), known);
    EXPECT_TRUE(start_system_info(KeyStore{}, launch, nowhere).isEmpty());
    // The four starts are good, MSINFO32.EXE twice, and hardinfo; the plain file and the command
    // line were never passed to the launcher.
    EXPECT_EQ(started.size(), 4u);

    // A program that fails to start is no success either.
    EXPECT_TRUE(start_system_info(
                    KeyStore{}, [](const QString&) { return false; }, search)
                    .isEmpty());
}

TEST(KeyStore, LoadsTheSettingsFile) {
    test::TempDir dir;
    // The file uses the same syntax that parse reads.
    std::ofstream(dir / "keys.conf") << "[LOCAL_MACHINE\\A\\B]\nX = string:y\n";
    KeyStore store = KeyStore::load(QString::fromStdString((dir / "keys.conf").string()));
    std::string text;
    EXPECT_TRUE(read_key_value(store, KeyRoot::LocalMachine, "A\\B", "X", text));
    EXPECT_EQ(text, "y");
    // A missing settings file loads as an empty store, so every read fails.
    EXPECT_FALSE(read_key_value(KeyStore::load(QString::fromStdString((dir / "none").string())),
                                KeyRoot::LocalMachine, "A\\B", "X", text));
}

}  // namespace
}  // namespace pna::gui
