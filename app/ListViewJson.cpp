/*
 * Reads, checks and writes the JSON files holding the host's debit list view and its collection of
 * removed ids. ParseJson rejects text that is not JSON or is nested too deeply. The constructors
 * check the layout and copy each item's columns into Row objects, or each id into a vector. Item,
 * SubItem and Remove take 1-based indices and throw an AutomationError when out of range. Doc
 * rebuilds the view document from the rows over the file's other keys, and WriteJsonFile writes
 * through a temporary file renamed over the target.
 */
#include "ListViewJson.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/OwnFiles.h"
#include "host/AutomationError.h"

namespace kmdta::app {

namespace {

constexpr std::int32_t kSubscriptOutOfRange = 9;

[[noreturn]] void OutOfRange(const char* source) {
    throw host::AutomationError(kSubscriptOutOfRange, source,
                                "Index außerhalb des gültigen Bereichs");
}

std::string ReadFileText(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw JsonLayoutError(file + ": cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    // bad() after the copy catches a read error partway through; an empty file reads as empty
    // text, which ParseJson then rejects as not JSON.
    if (in.bad()) throw JsonLayoutError(file + ": cannot be read");
    return text.str();
}

}  // namespace

nlohmann::json ParseJson(std::string_view text, const std::string& file) {
    // A value nested deeper than any layout of ours needs would only cost stack when it is
    // copied and written back.
    const auto limitDepth = [&](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
        if (depth > kMaxJsonDepth)
            throw JsonLayoutError(file + ": values nested deeper than " +
                                  std::to_string(kMaxJsonDepth) + " levels");
        // Returning true keeps every parsed value, so the callback only limits depth.
        return true;
    };
    try {
        // The depth error thrown from the callback is not a json::exception and passes the catch
        // below unchanged.
        return nlohmann::json::parse(text, limitDepth);
    } catch (const nlohmann::json::exception& e) {
        // Syntax errors and numbers beyond the range of a double alike.
        throw JsonLayoutError(file + ": not JSON (" + e.what() + ")");
    }
}

namespace {
// Pretty, but with every array of texts (a list item) on one line.
std::string Dump(const nlohmann::json& value, int indent) {
    // An empty array counts as flat, since all_of over no elements is true.
    const bool flatArray =
        value.is_array() &&
        std::all_of(value.begin(), value.end(), [](const auto& v) { return v.is_primitive(); });
    // Flat arrays, plain values and empty containers go on one line: an item ["A","B"] stays
    // whole, while {"items":[...]} opens onto indented lines.
    if (flatArray || value.is_primitive() || value.empty()) return value.dump();
    const std::string pad(static_cast<size_t>(indent + 2), ' ');
    std::string out = value.is_array() ? "[\n" : "{\n";
    bool first = true;
    for (auto it = value.begin(); it != value.end(); ++it) {
        out += first ? "" : ",\n";
        first = false;
        out += pad;
        // Keys are dumped as JSON strings so that quotes and control characters in them are
        // escaped.
        if (value.is_object()) out += nlohmann::json(it.key()).dump() + ": ";
        out += Dump(*it, indent + 2);
    }
    // The closing bracket goes at the parent's indent, two spaces left of the members.
    out += "\n" + std::string(static_cast<size_t>(indent), ' ') + (value.is_array() ? "]" : "}");
    return out;
}
}  // namespace

std::string DumpJson(const nlohmann::json& doc) { return Dump(doc, 0); }

void WriteJsonFile(const std::string& file, const nlohmann::json& doc) {
    // Written beside the file under a name of its own, created exclusively (a link planted
    // at a predictable temporary name would have the view written elsewhere), then renamed
    // over it.
    std::filesystem::path folder = std::filesystem::path(file).parent_path();
    // A bare file name has an empty parent path; "." keeps the temporary file in the same folder,
    // so the rename stays within one directory.
    if (folder.empty()) folder = ".";
    const std::string tmp = kmdta::ownfiles::CreateUnique(
        folder.string(), "." + std::filesystem::path(file).filename().string() + ".", ".tmp");
    // An empty name means creation failed, and errno is read at once for the message.
    if (tmp.empty())
        throw JsonLayoutError(file + ": cannot be written (" + std::strerror(errno) + ")");
    {
        const int fd = kmdta::ownfiles::OpenForWriting(tmp, kmdta::ownfiles::Open::Replace);
        const std::string text = DumpJson(doc) + "\n";
        bool written = fd >= 0;
        // Loops over partial writes and retries on EINTR. A write of zero bytes counts as failure,
        // which keeps the loop from spinning.
        for (size_t done = 0; written && done < text.size();) {
            const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            written = n > 0;
            if (written) done += static_cast<size_t>(n);
        }
        // A failed close also fails the write, because errors in written data can surface only
        // there.
        if (fd >= 0 && ::close(fd) != 0) written = false;
        if (!written) {
            // The temporary file is removed on every failure path, and the target is left as it
            // was.
            std::remove(tmp.c_str());
            throw JsonLayoutError(file + ": cannot be written");
        }
    }
    std::error_code ec;
    // The rename replaces the target in one step, so the old content stays until the new file is
    // complete.
    std::filesystem::rename(tmp, file, ec);
    if (ec) {
        std::remove(tmp.c_str());
        throw JsonLayoutError(file + ": cannot be written (" + ec.message() + ")");
    }
}

ListViewJson::ListViewJson(const std::string& file) : ListViewJson(file, ReadFileText(file)) {}

ListViewJson::ListViewJson(const std::string& file, std::string_view text)
    : file_(file), doc_(ParseJson(text, file)) {
    // doc_ keeps every other top-level key, and Doc writes them back unchanged.
    if (!doc_.is_object() || !doc_.contains("items") || !doc_["items"].is_array())
        throw JsonLayoutError(file + ": expected an object with an array \"items\"");
    int n = 0;
    for (const auto& item : doc_["items"]) {
        ++n;
        // n counts items from 1 in messages: the third bad entry is reported as "item 3".
        if (!item.is_array() || item.size() != kColumns)
            throw JsonLayoutError(file + ": item " + std::to_string(n) +
                                  " is not an array of 11 texts");
        std::vector<std::string> columns;
        for (const auto& c : item) {
            if (!c.is_string())
                throw JsonLayoutError(file + ": item " + std::to_string(n) +
                                      " holds a value that is not a text");
            columns.push_back(c.get<std::string>());
        }
        items_.emplace_back(std::move(columns));
    }
}

host::ListItem& ListViewJson::Item(int index) {
    if (index < 1 || index > Count()) OutOfRange("ListItems");
    // Index 1 to Count maps to positions 0 to Count-1; 0 or a negative index throws.
    return items_[static_cast<size_t>(index - 1)];
}

std::string ListViewJson::Row::SubItem(int column) const {
    // SubItem accepts columns 1 to 10 only; column 0 is read through Text. For example,
    // SubItem(10) gives the HerkunftsTabelle text.
    if (column < 1 || column >= kColumns) OutOfRange("SubItems");
    return columns_[static_cast<size_t>(column)];
}

void ListViewJson::Row::SetSubItem(int column, const std::string& text) {
    if (column < 1 || column >= kColumns) OutOfRange("SubItems");
    columns_[static_cast<size_t>(column)] = text;
}

nlohmann::json ListViewJson::Doc() const {
    nlohmann::json doc = doc_;
    // The items array is rebuilt from the rows, so texts changed by SetSubItem are what Save
    // writes.
    doc["items"] = nlohmann::json::array();
    for (const auto& row : items_) doc["items"].push_back(row.Columns());
    return doc;
}

void ListViewJson::Save() const { WriteJsonFile(file_, Doc()); }

CollectionJson::CollectionJson(const std::string& file)
    : CollectionJson(file, ReadFileText(file)) {}

CollectionJson::CollectionJson(const std::string& file, std::string_view text) : file_(file) {
    const nlohmann::json doc = ParseJson(text, file);
    if (!doc.is_array()) throw JsonLayoutError(file + ": expected an array of object ids");
    for (const auto& id : doc) {
        if (!id.is_string()) throw JsonLayoutError(file + ": every object id must be a text");
        ids_.push_back(id.get<std::string>());
    }
}

host::Variant CollectionJson::Item(int index) const {
    if (index < 1 || index > Count()) OutOfRange("Collection");
    return host::Variant(ids_[static_cast<size_t>(index - 1)]);
}

void CollectionJson::Remove(int index) {
    if (index < 1 || index > Count()) OutOfRange("Collection");
    // Later ids shift down by one: after Remove(2), the id that was item 3 is item 2.
    ids_.erase(ids_.begin() + (index - 1));
}

// Writes the remaining ids as a flat array, which DumpJson puts on one line.
void CollectionJson::Save() const { WriteJsonFile(file_, nlohmann::json(ids_)); }

}  // namespace kmdta::app
