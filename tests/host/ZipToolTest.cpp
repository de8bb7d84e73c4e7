/*
 * Packs and unpacks archives with ZipTool and checks the results independently, using libzip's
 * reader, zlib's CRC and the files on disk. The fixture lays out a small source folder under a
 * per-test root; a test zips it or builds its own archive with makeArchive, then compares sorted
 * entry names, contents or extracted files. The later tests cover extraction limits, entry names
 * that leave the target folder, unreadable entries and symbolic links. Unzip limits are global
 * state in AppConfig, so TearDown resets them after each test.
 */
#include <gtest/gtest.h>

#include <zip.h>
#include <zlib.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "data/AppConfig.h"
#include "host/ZipTool.h"

namespace fs = std::filesystem;

namespace {

// One archive entry as libzip reports it. The CRC, method and encryption are the recorded values,
// while the content is actually decompressed, so the two can be checked against each other.
struct Entry {
    std::string name;
    uint32_t crc = 0;
    uint16_t method = 0;
    uint16_t encryption = 0;
    std::string content;  // read back through libzip (empty for directories)
};

// Every entry of an archive in archive order, read back with libzip's reader.
std::vector<Entry> readArchive(const std::string& path, const std::string& password = "") {
    int error = 0;
    // ZIP_CHECKCONS makes libzip apply stricter consistency checks on opening, so a badly formed
    // archive fails here and not in a later comparison.
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive) {
        ADD_FAILURE() << "cannot open " << path << " (libzip error " << error << ")";
        return {};
    }
    // Set before any entry is opened, since zip_fopen_index uses the default password for
    // encrypted entries.
    if (!password.empty()) zip_set_default_password(archive, password.c_str());
    std::vector<Entry> out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(archive, i, 0, &st);
        Entry e{st.name, st.crc, st.comp_method, st.encryption_method, {}};
        if (e.name.back() != '/') {
            zip_file_t* f = zip_fopen_index(archive, i, 0);
            if (f) {
                std::string bytes(st.size, '\0');
                const auto n = zip_fread(f, bytes.data(), st.size);
                // zip_fread returns -1 on error; that becomes empty content, and a short read
                // keeps only the bytes that arrived.
                bytes.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
                e.content = bytes;
                zip_fclose(f);
            } else {
                // A visible marker, so an entry that cannot be opened is not mistaken for an empty
                // file.
                e.content = "<unreadable>";
            }
        }
        out.push_back(e);
    }
    // Discarding closes the archive without writing anything back.
    zip_discard(archive);
    return out;
}

std::vector<std::string> names(const std::vector<Entry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.name);
    // Folder listings come in no fixed order, so names are compared sorted. The order is by byte
    // value: digits, then upper case, then lower case, which is why README stands before sub/ in
    // the expected lists.
    std::sort(out.begin(), out.end());
    return out;
}

// An archive made elsewhere, entries in the order given; a name ending in "/" is a folder.
void makeArchive(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
    // The ASSERT macros in this helper return from the helper alone: the test is marked as failed
    // but its next statement still runs.
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(z, nullptr);
    for (const auto& [name, body] : entries) {
        if (!name.empty() && name.back() == '/') {
            // Folders are added without data and skip the compression setting below.
            ASSERT_GE(zip_dir_add(z, name.c_str(), 0), 0);
            continue;
        }
        // Copied, so the archive owns what it writes at zip_close.
        void* copy = std::malloc(body.size() + 1);
        std::memcpy(copy, body.data(), body.size());
        // The final 1 of zip_source_buffer hands the buffer to libzip, which frees it, so it must
        // come from malloc and not be freed here.
        const zip_int64_t i = zip_file_add(z, name.c_str(), zip_source_buffer(z, copy, body.size(), 1), 0);
        ASSERT_GE(i, 0);
        zip_set_file_compression(z, static_cast<zip_uint64_t>(i), ZIP_CM_DEFLATE, 9);
    }
    // libzip compresses and writes only at zip_close, so failures in writing the archive show up
    // here.
    ASSERT_EQ(zip_close(z), 0);
}

// Computed from the original bytes with zlib, starting from 0, the initial value for a fresh CRC.
uint32_t crcOf(const std::string& bytes) {
    return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

// Gives each test its own root folder with a source tree of four files and one sub-folder, which
// is five entries when packed with a final slash.
class ZipToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test name and process id together keep tests and parallel runs out of each other's
        // folders.
        root_ = fs::path(::testing::TempDir()) / ("vi-zip-" + std::string(info->name()) + "-" + std::to_string(getpid()));
        // Clears leftovers of an earlier run that had the same process id and never reached
        // TearDown.
        fs::remove_all(root_);
        fs::create_directories(root_);
        // The problem report's temp folder: a day's log, the database, a file without an
        // extension and one sub-folder.
        write("temp/2024_03_20.log", std::string(4000, 'L') + "end of log");
        write("temp/vehicleinspection.sqlite", "SQLite format 3" + std::string(3000, '\0'));
        write("temp/README", "no extension");
        write("temp/sub/inner.txt", "inner");
    }
    void TearDown() override {
        // Some tests lower the global unzip limits; without the reset, later tests in the same
        // process would extract under them.
        AppConfig::resetInputLimits();
        fs::remove_all(root_);
    }

    std::string path(const std::string& relative) const { return (root_ / relative).string(); }
    void write(const std::string& relative, const std::string& bytes) const {
        // Parent folders are made on demand, so a test can write to a nested path directly.
        fs::create_directories(fs::path(path(relative)).parent_path());
        std::ofstream(path(relative), std::ios::binary) << bytes;
    }
    // A missing file reads as an empty string, so comparing with non-empty text also proves that
    // the file exists.
    static std::string read(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path root_;
};

// Without a final slash the folder's own name becomes the prefix of each entry; with it, entries
// start below the folder. In neither form does the main folder get an entry of its own, while sub/
// does.
TEST_F(ZipToolTest, FolderLayoutDependsOnTheFinalSlashOfEachCall) {
    const std::vector<std::string> withSlash = {"2024_03_20.log", "README", "sub/", "sub/inner.txt",
                                                "vehicleinspection.sqlite"};
    const std::vector<std::string> withoutSlash = {"temp/2024_03_20.log", "temp/README", "temp/sub/",
                                                   "temp/sub/inner.txt", "temp/vehicleinspection.sqlite"};
    // Alternating forms in one run: no call inherits the main folder of an earlier one, so
    // the "/" form never gains a directory entry named "/" and repeating a call repeats its
    // layout.
    ASSERT_TRUE(ZipTool::Zip(path("temp"), path("a.zip"), "", ZipTool::Filters{}));
    EXPECT_EQ(names(readArchive(path("a.zip"))), withoutSlash);
    ASSERT_TRUE(ZipTool::Zip(path("temp") + "/", path("b.zip"), "", ZipTool::Filters{}));
    EXPECT_EQ(names(readArchive(path("b.zip"))), withSlash);
    ASSERT_TRUE(ZipTool::Zip(path("temp"), path("c.zip"), "", ZipTool::Filters{}));
    EXPECT_EQ(names(readArchive(path("c.zip"))), withoutSlash);
    ASSERT_TRUE(ZipTool::Zip(path("temp") + "/", path("b.zip"), "", ZipTool::Filters{}));  // replaced
    EXPECT_EQ(names(readArchive(path("b.zip"))), withSlash);
}

TEST_F(ZipToolTest, EntriesAreDeflatedWithTheirContentsCrc) {
    ASSERT_TRUE(ZipTool::Zip(path("temp") + "/", path("p.zip"), "", ZipTool::Filters{}));
    const auto entries = readArchive(path("p.zip"));
    ASSERT_EQ(entries.size(), 5u);
    for (const auto& e : entries) {
        SCOPED_TRACE(e.name);
        // A folder entry has no bytes on disk to compare with.
        if (e.name.back() == '/') continue;
        const std::string original = read(path("temp/" + e.name));
        EXPECT_EQ(e.content, original);
        EXPECT_EQ(e.crc, crcOf(original));
        EXPECT_EQ(e.method, ZIP_CM_DEFLATE);
        EXPECT_EQ(e.encryption, ZIP_EM_NONE);
    }
    // The system's own reader agrees with libzip's about the archive.
    EXPECT_EQ(std::system(("unzip -tqq " + path("p.zip") + " >/dev/null").c_str()), 0);
}

TEST_F(ZipToolTest, FiltersLeaveOutFilesByExactExtension) {
    struct Case {
        const char* what;
        ZipTool::Filters filters;
        std::vector<std::string> kept;
    };
    // A filter lists what to leave out, and kept is what remains. The folder entry sub/ stays even
    // when its only file is filtered, and ".LOG" does not match ".log".
    const std::vector<Case> cases = {
        {"no list", std::nullopt, {"2024_03_20.log", "README", "sub/", "sub/inner.txt", "vehicleinspection.sqlite"}},
        {"empty text: files without an extension",
         std::vector<std::string>{""},
         {"2024_03_20.log", "sub/", "sub/inner.txt", "vehicleinspection.sqlite"}},
        {"two extensions, also in sub-folders",
         std::vector<std::string>{".log", ".txt"},
         {"README", "sub/", "vehicleinspection.sqlite"}},
        {"case matters", std::vector<std::string>{".LOG"},
         {"2024_03_20.log", "README", "sub/", "sub/inner.txt", "vehicleinspection.sqlite"}},
    };
    // Each round writes the same f.zip, so a stale entry from the round before would show up as an
    // extra name.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(ZipTool::Zip(path("temp") + "/", path("f.zip"), "", c.filters));
        EXPECT_EQ(names(readArchive(path("f.zip"))), c.kept);
    }
    // The one-filter form is a list of that one extension.
    ASSERT_TRUE(ZipTool::Zip(path("temp") + "/", path("g.zip"), "", std::string(".sqlite")));
    EXPECT_EQ(names(readArchive(path("g.zip"))),
              (std::vector<std::string>{"2024_03_20.log", "README", "sub/", "sub/inner.txt"}));
}

TEST_F(ZipToolTest, SingleFilesAndMissingSources) {
    // A file packed alone is one entry under its bare name.
    ASSERT_TRUE(ZipTool::Zip(path("temp/sub/inner.txt"), path("one.zip"), "", ZipTool::Filters{}));
    const auto one = readArchive(path("one.zip"));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].name, "inner.txt");
    EXPECT_EQ(one[0].content, "inner");
    EXPECT_EQ(one[0].crc, crcOf("inner"));

    // Filtered out: true, and no archive is made.
    EXPECT_TRUE(ZipTool::Zip(path("temp/2024_03_20.log"), path("none.zip"), "", std::string(".log")));
    // Success here means that nothing went wrong, not that an archive exists: callers cannot take
    // true as proof of an output file.
    EXPECT_FALSE(fs::exists(path("none.zip")));

    // A source that is neither a folder nor a file.
    EXPECT_FALSE(ZipTool::Zip(path("missing"), path("m.zip"), "", ZipTool::Filters{}));
    // The slash form and the two direct entry points must refuse a missing source as well, and
    // none of the four failed calls may leave an m.zip behind.
    EXPECT_FALSE(ZipTool::Zip(path("missing") + "/", path("m.zip"), "", ZipTool::Filters{}));
    EXPECT_FALSE(ZipTool::ZipFileDictory(path("missing"), path("m.zip"), "", ZipTool::Filters{}));
    EXPECT_FALSE(ZipTool::ZipFile(path("missing.txt"), path("m.zip"), "", ZipTool::Filters{}));
    EXPECT_FALSE(fs::exists(path("m.zip")));
}

TEST_F(ZipToolTest, EntryNamesStayRelative) {
    // A source path with "." and ".." steps is named after the folder it really is.
    ASSERT_TRUE(ZipTool::Zip(path("temp/sub/.."), path("dots.zip"), "", ZipTool::Filters{}));
    // temp/sub/.. resolves to temp, so the prefix is "temp" and not "..".
    EXPECT_EQ(names(readArchive(path("dots.zip"))),
              (std::vector<std::string>{"temp/2024_03_20.log", "temp/README", "temp/sub/", "temp/sub/inner.txt",
                                        "temp/vehicleinspection.sqlite"}));
    ASSERT_TRUE(ZipTool::Zip(path("temp/sub/."), path("dot.zip"), "", ZipTool::Filters{}));
    // temp/sub/. resolves to sub. Its one file gives one entry, as the main folder itself is not
    // recorded.
    EXPECT_EQ(names(readArchive(path("dot.zip"))), (std::vector<std::string>{"sub/inner.txt"}));
}

// By default libzip's zip_close removes the file of an archive with no entries, so simply opening
// and closing one would not meet this expectation.
TEST_F(ZipToolTest, EmptyFolderStillGivesAnArchive) {
    fs::create_directories(path("empty"));
    ASSERT_TRUE(ZipTool::Zip(path("empty") + "/", path("e.zip"), "", ZipTool::Filters{}));
    ASSERT_TRUE(fs::exists(path("e.zip")));
    // readArchive also reports a failure if the file cannot be opened, so an empty result here
    // means a well-formed archive with no entries.
    EXPECT_TRUE(readArchive(path("e.zip")).empty());
}

TEST_F(ZipToolTest, PasswordProtectsEveryEntry) {
    ASSERT_TRUE(ZipTool::Zip(path("temp") + "/", path("secret.zip"), "pa55", ZipTool::Filters{}));
    for (const auto& e : readArchive(path("secret.zip"), "pa55")) {
        SCOPED_TRACE(e.name);
        if (e.name.back() == '/') continue;
        // Any encryption method is accepted; the test only demands that file entries are not
        // stored in the clear.
        EXPECT_NE(e.encryption, ZIP_EM_NONE);
        EXPECT_EQ(e.content, read(path("temp/" + e.name)));
    }
    // Without the password nothing of a file's content comes out.
    ZipTool::UnZip(path("secret.zip"), path("out-nopass") + "/", "", ZipTool::Filters{});
    EXPECT_FALSE(fs::exists(path("out-nopass/README")));
    ZipTool::UnZip(path("secret.zip"), path("out-pass") + "/", "pa55", ZipTool::Filters{});
    EXPECT_EQ(read(path("out-pass/README")), "no extension");
}

TEST_F(ZipToolTest, UnZipRestoresTheTreeAndKeepsEntriesInsideTheFolder) {
    ASSERT_TRUE(ZipTool::Zip(path("temp"), path("t.zip"), "", ZipTool::Filters{}));
    // The filter works on extraction too: the archive holds the database, but it must not be
    // written out.
    ZipTool::UnZip(path("t.zip"), path("out") + "/", "", std::string(".sqlite"));
    EXPECT_EQ(read(path("out/temp/2024_03_20.log")), read(path("temp/2024_03_20.log")));
    EXPECT_EQ(read(path("out/temp/sub/inner.txt")), "inner");
    EXPECT_FALSE(fs::exists(path("out/temp/vehicleinspection.sqlite")));

    // An archive made elsewhere with names that climb out of the target.
    {
        int error = 0;
        zip_t* z = zip_open(path("evil.zip").c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        ASSERT_NE(z, nullptr);
        for (const char* name : {"../escaped.txt", "a/../../escaped2.txt", "/tmp-absolute.txt", "ok.txt"}) {
            // Static storage, because the source is made with a free flag of 0: libzip neither
            // copies nor frees the bytes and reads them only at zip_close.
            static const char body[] = "x";
            zip_file_add(z, name, zip_source_buffer(z, body, 1, 0), 0);
        }
        ASSERT_EQ(zip_close(z), 0);
    }
    // The target sits one level down in jail, so "../escaped.txt" would land in jail/escaped.txt,
    // still inside the test's own root where it can be checked and cleaned up.
    fs::create_directories(path("jail"));
    ZipTool::UnZip(path("evil.zip"), path("jail/target") + "/", "", ZipTool::Filters{});
    EXPECT_TRUE(fs::exists(path("jail/target/ok.txt")));
    EXPECT_FALSE(fs::exists(path("jail/escaped.txt")));
    EXPECT_FALSE(fs::exists(path("escaped2.txt")));
    // The absolute name is not stripped of its slash and placed inside the target either; the
    // entry is skipped.
    EXPECT_FALSE(fs::exists(path("jail/target/tmp-absolute.txt")));

    // A missing archive does nothing, not even the target folder.
    ZipTool::UnZip(path("nothing.zip"), path("never") + "/", "", ZipTool::Filters{});
    EXPECT_FALSE(fs::exists(path("never")));
}

// A zip bomb: highly compressible zeros that inflate far past the cap. The extraction stops
// there, leaves no cut-off file and says it failed; what came before the bomb is kept.
TEST_F(ZipToolTest, UnZipStopsAtTheSizeLimits) {
    const std::string zeros(16 << 20, '\0');  // 16 MiB in about 16 kB of archive
    makeArchive(path("bomb.zip"), {{"first.txt", "kept"}, {"bomb.bin", zeros}, {"after.txt", "after"}});
    // The archive itself is smaller than the 1 MiB limits used below, so only the inflated size
    // can trip them.
    ASSERT_LT(fs::file_size(path("bomb.zip")), 1u << 20);
    struct Case {
        const char* what;
        std::uint64_t total, entry;
        bool afterExtracted;  // the entry after the bomb
    };
    // The two limits end differently: an entry over its own limit is dropped and the loop goes on,
    // while passing the total ends the extraction, so after.txt is missing.
    const std::vector<Case> cases = {
        {"over the limit of one entry: the others still come out", 1ull << 30, 1 << 20, true},
        {"over the limit of the whole extraction: it stops there", 1 << 20, 1ull << 30, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AppConfig::setUnzipLimits(c.total, c.entry);
        const std::string out = path("bombed");
        fs::remove_all(out);
        const auto began = std::chrono::steady_clock::now();
        EXPECT_FALSE(ZipTool::UnZip(path("bomb.zip"), out + "/", "", ZipTool::Filters{}));
        // A generous bound showing that the extraction gives up early and does not grind through
        // the work.
        EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(2));
        EXPECT_EQ(read(out + "/first.txt"), "kept");
        EXPECT_FALSE(fs::exists(out + "/bomb.bin"));
        EXPECT_EQ(fs::exists(out + "/after.txt"), c.afterExtracted);
    }
    // At the limits exactly, everything comes out.
    AppConfig::setUnzipLimits(zeros.size() + 4 + 5, zeros.size());
    EXPECT_TRUE(ZipTool::UnZip(path("bomb.zip"), path("whole") + "/", "", ZipTool::Filters{}));
    EXPECT_EQ(fs::file_size(path("whole/bomb.bin")), zeros.size());
    // One byte less in total. first.txt and bomb.bin still fit, and after.txt, needing 5 bytes
    // where 4 are left, is the entry that is refused.
    AppConfig::setUnzipLimits(zeros.size() + 4 + 4, zeros.size());
    EXPECT_FALSE(ZipTool::UnZip(path("bomb.zip"), path("nearly") + "/", "", ZipTool::Filters{}));
    EXPECT_FALSE(fs::exists(path("nearly/after.txt")));

    // An archive whose recorded size lies is stopped by the bytes as they inflate.
    makeArchive(path("liar.zip"), {{"bomb.bin", zeros}});
    std::string liar = read(path("liar.zip"));
    // Finds the central directory header by its signature; the single entry's local header starts
    // at offset 0 of the file.
    const auto central = liar.find(std::string("PK\x01\x02", 4));
    ASSERT_NE(central, std::string::npos);
    // The ZIP format keeps the uncompressed size 22 bytes into the local header and 24 bytes into
    // the central one. Both are set to 16, little-endian, so the headers agree with each other;
    // the explicit length 4 keeps the zero bytes in the string.
    for (const std::size_t sizeField : {std::size_t(22), central + 24}) liar.replace(sizeField, 4, std::string("\x10\0\0\0", 4));
    write("liar.zip", liar);
    // The recorded 16 bytes pass the 1 MiB entry limit, so only counting the real output can stop
    // the 16 MiB.
    AppConfig::setUnzipLimits(1ull << 30, 1 << 20);
    EXPECT_FALSE(ZipTool::UnZip(path("liar.zip"), path("lied") + "/", "", ZipTool::Filters{}));
    EXPECT_FALSE(fs::exists(path("lied/bomb.bin")));
}

// One bad entry among good ones: every good one is extracted and the result says not all were.
TEST_F(ZipToolTest, UnZipReportsABadEntryAndStillExtractsTheGoodOnes) {
    fs::create_directories(path("outside"));
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> entries;
        bool allExtracted;
    };
    // The bad entry always stands between two good ones, so dir/b.txt proves that extraction went
    // on after it. In the fourth case a.txt already exists as a file when a.txt/c.txt needs it as
    // a folder. A filtered entry does not count as a failure.
    const std::vector<Case> cases = {
        {"all good", {{"a.txt", "a"}, {"dir/", ""}, {"dir/b.txt", "b"}}, true},
        {"a name climbing out", {{"a.txt", "a"}, {"../escaped.txt", "x"}, {"dir/b.txt", "b"}}, false},
        {"an absolute name", {{"a.txt", "a"}, {"/abs.txt", "x"}, {"dir/b.txt", "b"}}, false},
        {"a file where a folder must go", {{"a.txt", "a"}, {"a.txt/c.txt", "x"}, {"dir/b.txt", "b"}}, false},
        {"only filtered out entries skipped", {{"a.txt", "a"}, {"skip.log", "x"}, {"dir/b.txt", "b"}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        makeArchive(path("mixed.zip"), c.entries);
        // Nested one level down, so that "../escaped.txt" would appear as outside/escaped.txt,
        // which is checked below.
        const std::string out = path("outside/mixed");
        // Emptied each round, or the files of the previous case would satisfy the checks for a.txt
        // and dir/b.txt.
        fs::remove_all(out);
        EXPECT_EQ(ZipTool::UnZip(path("mixed.zip"), out + "/", "", std::string(".log")), c.allExtracted);
        EXPECT_EQ(read(out + "/a.txt"), "a");
        EXPECT_EQ(read(out + "/dir/b.txt"), "b");
        EXPECT_FALSE(fs::exists(path("outside/escaped.txt")));
        EXPECT_FALSE(fs::exists(out + "/skip.log"));
    }
    // An entry that cannot be read (no password given) is a failure too.
    ASSERT_TRUE(ZipTool::Zip(path("temp") + "/", path("secret.zip"), "pa55", ZipTool::Filters{}));
    EXPECT_FALSE(ZipTool::UnZip(path("secret.zip"), path("nopass") + "/", "", ZipTool::Filters{}));
    // The same archive with its password succeeds, so the failure above comes from the missing
    // password and not from the archive.
    EXPECT_TRUE(ZipTool::UnZip(path("secret.zip"), path("pass") + "/", "pa55", ZipTool::Filters{}));
    // A missing archive, or bytes that are no archive.
    EXPECT_FALSE(ZipTool::UnZip(path("nothing.zip"), path("never") + "/", "", ZipTool::Filters{}));
    write("junk.zip", "not an archive");
    EXPECT_FALSE(ZipTool::UnZip(path("junk.zip"), path("junk") + "/", "", ZipTool::Filters{}));
}

TEST_F(ZipToolTest, UnZipTakesADestinationWithoutAFinalSlashAsAFolder) {
    makeArchive(path("plain.zip"), {{"ok.txt", "ok"}, {"sub/in.txt", "in"}});
    EXPECT_TRUE(ZipTool::UnZip(path("plain.zip"), path("dest"), "", ZipTool::Filters{}));
    EXPECT_EQ(read(path("dest/ok.txt")), "ok");
    EXPECT_EQ(read(path("dest/sub/in.txt")), "in");
    // Joining destination and entry name as plain text would give "destok.txt" and "destsub"
    // beside the folder; neither may exist.
    EXPECT_FALSE(fs::exists(path("destok.txt")));
    EXPECT_FALSE(fs::exists(path("destsub")));
}

// Links already in the target folder (left by an earlier archive, or put there by anybody)
// are never followed: nothing is written, made or truncated outside the folder.
TEST_F(ZipToolTest, UnZipNeverFollowsALinkInTheTargetFolder) {
    write("outside/victim.txt", "untouched");
    const std::string out = path("links");
    // Four links are planted: to a folder at the top, to a folder further down, to an existing
    // file, and to a file that does not exist.
    fs::create_directories(out + "/real");
    fs::create_directory_symlink(path("outside"), out + "/a");
    fs::create_directory_symlink(path("outside"), out + "/real/deeper");
    fs::create_symlink(path("outside/victim.txt"), out + "/victim.txt");
    // Opening a dangling link for writing would create the file it points to, so checking only
    // that a link's target exists would not be enough.
    fs::create_symlink(path("outside/nothing-yet.txt"), out + "/dangling.txt");
    struct Case {
        const char* what;
        std::string name;
        std::string outside;  // what must not appear outside
    };
    // Every name here passes as a plain relative path; only looking at what is already on disk, at
    // each folder along the way and at the final file, can refuse it.
    const std::vector<Case> cases = {
        {"a file through a linked folder", "a/b.txt", "outside/b.txt"},
        {"a file through a linked folder further down", "real/deeper/c.txt", "outside/c.txt"},
        {"a folder through a linked folder", "a/made/", "outside/made"},
        {"a file through a linked folder that is then made", "a/new/d.txt", "outside/new"},
        {"a file onto a link to a file", "victim.txt", ""},
        {"a file onto a dangling link", "dangling.txt", "outside/nothing-yet.txt"},
    };
    // The target folder is kept between rounds, so every case meets the same links.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        makeArchive(path("link.zip"), {{"first.txt", "1"}, {c.name, "overwritten"}, {"last.txt", "2"}});
        EXPECT_FALSE(ZipTool::UnZip(path("link.zip"), out + "/", "", ZipTool::Filters{}));
        // The victim.txt case has no new outside path; it is covered by the unchanged contents
        // checked next.
        if (!c.outside.empty()) {
            EXPECT_FALSE(fs::exists(path(c.outside)));
        }
        EXPECT_EQ(read(path("outside/victim.txt")), "untouched");
        // The link must also survive as a link: removing it and writing a plain file in its place
        // is not what is expected, the entry is refused.
        EXPECT_TRUE(fs::is_symlink(out + "/victim.txt"));
        EXPECT_EQ(read(out + "/first.txt"), "1");
        EXPECT_EQ(read(out + "/last.txt"), "2");
    }
    // The target folder itself may be reached through a link: it is the caller's choice.
    fs::create_directory_symlink(path("outside"), path("via-link"));
    // link.zip is the archive of the last round. The folder reached here holds none of the planted
    // links, so dangling.txt is an ordinary new file and everything is extracted.
    EXPECT_TRUE(ZipTool::UnZip(path("link.zip"), path("via-link") + "/", "", ZipTool::Filters{}));
    EXPECT_EQ(read(path("outside/first.txt")), "1");
}

}  // namespace
