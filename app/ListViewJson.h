// The host's debit list view and its collection of removed ids, kept in JSON files so that
// the command line can stand in for the host's window.
//
// View file:    {"items": [["ZAHLER", "KTO_NR", "BLZ", "BANK", "WAEHRUNG", "BETRAG",
//                           "ERSTZEILE", "ZWEITZEILE", "object id or empty", "DupCheck",
//                           "HerkunftsTabelle"], ...]}
//               every item is an array of exactly eleven texts (columns 0 to 10); other
//               top-level keys are kept as they are.
// Removed file: ["object id", ...]
// Neither file may nest values deeper than kMaxJsonDepth levels or hold a number beyond
// the range of a double.
#pragma once

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/Host.h"

namespace kmdta::app {

// A file that does not hold the layout above; what() names the file and the fault.
class JsonLayoutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr int kMaxJsonDepth = 64;

// The JSON value of text, the content of file; JsonLayoutError when it is none.
nlohmann::json ParseJson(std::string_view text, const std::string& file);

class ListViewJson : public host::ListView {
public:
    static constexpr int kColumns = 11;

    explicit ListViewJson(const std::string& file);                // reads the file
    ListViewJson(const std::string& file, std::string_view text);  // text as the file's content
    void Save() const;                                             // writes the items back
    nlohmann::json Doc() const;                                    // what Save writes

    int Count() const override { return static_cast<int>(items_.size()); }
    host::ListItem& Item(int index) override;

private:
    class Row : public host::ListItem {
    public:
        explicit Row(std::vector<std::string> columns) : columns_(std::move(columns)) {}
        std::string Text() const override { return columns_[0]; }
        std::string SubItem(int column) const override;
        void SetSubItem(int column, const std::string& text) override;
        const std::vector<std::string>& Columns() const { return columns_; }

    private:
        std::vector<std::string> columns_;
    };

    std::string file_;
    nlohmann::json doc_;
    std::vector<Row> items_;
};

class CollectionJson : public host::Collection {
public:
    explicit CollectionJson(const std::string& file);  // reads the file
    CollectionJson(const std::string& file, std::string_view text);
    void Save() const;  // writes the remaining ids back

    int Count() const override { return static_cast<int>(ids_.size()); }
    host::Variant Item(int index) const override;
    void Remove(int index) override;

private:
    std::string file_;
    std::vector<std::string> ids_;
};

// The text WriteJsonFile writes: indented, every array of plain values on one line.
std::string DumpJson(const nlohmann::json& doc);

// Writes `doc` to `file` through a temporary file beside it, so that a failed write leaves
// the old file whole.
void WriteJsonFile(const std::string& file, const nlohmann::json& doc);

}  // namespace kmdta::app
