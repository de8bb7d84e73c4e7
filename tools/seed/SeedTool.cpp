// Build-time generator of the packaged files: the seed database from the schema sources
// and placeholder documents for the data folder.
//
//   vi-seed database OUT SCHEMA.sql...   runs the schema files in the given order in one
//                                        transaction into a new database and moves it to OUT
//   vi-seed pdf OUT LINE...              writes a one-page PDF showing the given lines
//
// Both write to OUT.tmp first and rename, so an interrupted build never leaves a partial
// file that the seed copy would later take for a real one.
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void exec(sqlite3* db, const std::string& sql, const std::string& what) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error(what + ": " + message);
    }
}

// The schema probe of the login-time patch finds a column only when the stored CREATE
// text has it between blanks (or quoted between blanks). A column written as "(col" or
// "col," would make its patch run again at every login, so the build refuses it.
void checkProbeCompatible(sqlite3* db) {
    sqlite3_stmt* tables = nullptr;
    sqlite3_prepare_v2(db, "select name from sqlite_master where type='table' and name not like 'sqlite_%'", -1,
                       &tables, nullptr);
    std::vector<std::string> missing;
    while (sqlite3_step(tables) == SQLITE_ROW) {
        std::string table = reinterpret_cast<const char*>(sqlite3_column_text(tables, 0));
        sqlite3_stmt* columns = nullptr;
        sqlite3_prepare_v2(db, "select name from pragma_table_info(?1)", -1, &columns, nullptr);
        sqlite3_bind_text(columns, 1, table.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(columns) == SQLITE_ROW) {
            std::string column = reinterpret_cast<const char*>(sqlite3_column_text(columns, 0));
            sqlite3_stmt* probe = nullptr;
            sqlite3_prepare_v2(db,
                               "select count(name) from sqlite_master where name=?1 and (sql like ?2 or sql like ?3)",
                               -1, &probe, nullptr);
            sqlite3_bind_text(probe, 1, table.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(probe, 2, ("% \"" + column + "\" %").c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(probe, 3, ("% " + column + " %").c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(probe) != SQLITE_ROW || sqlite3_column_int(probe, 0) == 0)
                missing.push_back(table + "." + column);
            sqlite3_finalize(probe);
        }
        sqlite3_finalize(columns);
    }
    sqlite3_finalize(tables);
    if (!missing.empty()) {
        std::string list;
        for (const auto& name : missing) list += " " + name;
        throw std::runtime_error("columns not written between blanks in their CREATE text:" + list);
    }
}

void buildDatabase(const fs::path& out, const std::vector<fs::path>& schemaFiles) {
    fs::path tmp = out;
    tmp += ".tmp";
    fs::create_directories(out.parent_path());
    fs::remove(tmp);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(tmp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        std::string message = sqlite3_errmsg(db);
        sqlite3_close(db);
        throw std::runtime_error("cannot create " + tmp.string() + ": " + message);
    }
    try {
        exec(db, "BEGIN", "begin");
        for (const auto& file : schemaFiles) exec(db, readFile(file), file.filename().string());
        exec(db, "COMMIT", "commit");
        checkProbeCompatible(db);
        exec(db, "VACUUM", "vacuum");
    } catch (...) {
        sqlite3_close(db);
        fs::remove(tmp);
        throw;
    }
    sqlite3_close(db);
    fs::rename(tmp, out);
}

std::string pdfString(const std::string& text) {
    std::string escaped = "(";
    for (char c : text) {
        if (c == '(' || c == ')' || c == '\\') escaped += '\\';
        escaped += c;
    }
    return escaped + ")";
}

// A minimal PDF 1.4 file: catalogue, page tree, one Letter page, the standard Helvetica
// font and one content stream; the cross-reference table carries the exact byte offsets.
std::string placeholderPdf(const std::vector<std::string>& lines) {
    std::string content = "BT\n/F1 16 Tf\n72 720 Td\n20 TL\n";
    for (const auto& line : lines) content += pdfString(line) + " Tj T*\n";
    content += "ET\n";

    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R >> >> "
        "/Contents 5 0 R >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream",
    };
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char entry[32];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        pdf += entry;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

void writePdf(const fs::path& out, const std::vector<std::string>& lines) {
    fs::path tmp = out;
    tmp += ".tmp";
    fs::create_directories(out.parent_path());
    {
        std::ofstream file(tmp, std::ios::binary | std::ios::trunc);
        file << placeholderPdf(lines);
        if (!file) throw std::runtime_error("cannot write " + tmp.string());
    }
    fs::rename(tmp, out);
}

int usage() {
    std::cerr << "usage: vi-seed database OUT SCHEMA.sql...\n"
                 "       vi-seed pdf OUT LINE...\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return usage();
    std::string command = argv[1];
    fs::path out = argv[2];
    try {
        if (command == "database") {
            buildDatabase(out, std::vector<fs::path>(argv + 3, argv + argc));
        } else if (command == "pdf") {
            writePdf(out, std::vector<std::string>(argv + 3, argv + argc));
        } else {
            return usage();
        }
    } catch (const std::exception& e) {
        std::cerr << "vi-seed: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
