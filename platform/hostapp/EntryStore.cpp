#include "EntryStore.h"

#include <array>
#include <unordered_set>

#include "common/BankIds.h"
#include "host/AutomationError.h"
#include "host/TransmittedMark.h"

namespace hostapp {
namespace {

// List view columns (item text and sub-items) as SaveDebitEntries reads them.
enum ViewColumn {
    vcPayer,
    vcAccount,
    vcBankCode,
    vcBank,
    vcCurrency,
    vcAmount,
    vcFirstLine,
    vcSecondLine,
    vcOid,
    vcDupCheck,
    vcSource,
    vcCount
};

class WindowListView;

// An entry the list holds: its id stands in column 8, so the add-on leaves it as it is. The
// ids are kept by the view, read once when the view is made: a message box of the add-on
// lets the window read the list again meanwhile.
class StoredItem : public host::ListItem {
public:
    StoredItem(const WindowListView& view, std::uint32_t index) : view_(&view), index_(index) {}
    std::string Text() const override;
    std::string SubItem(int column) const override;
    // Stored items are never written to: their id is already there.
    void SetSubItem(int, const std::string&) override {}

private:
    const WindowListView* view_;
    std::uint32_t index_;
};

// A new item: the finished texts, column 8 empty until the add-on stores it.
class NewItem : public host::ListItem {
public:
    explicit NewItem(const DebitEntry& e) {
        columns_[vcPayer] = e.payer;
        columns_[vcAccount] = e.account;
        // A corrected SEPA entry starts again without status and refusal.
        columns_[vcBankCode] = e.iban.empty() ? e.bankCode : std::string();
        columns_[vcCurrency] = e.currency.empty() ? "EUR" : e.currency;
        columns_[vcAmount] = AmountText(e.cents);
        columns_[vcFirstLine] = e.firstLine;
        columns_[vcSecondLine] = e.secondLine;
        columns_[vcDupCheck] = EntryKey(e);
        columns_[vcSource] = e.source;
    }
    std::string Text() const override { return columns_[vcPayer]; }
    std::string SubItem(int column) const override {
        return columns_.at(static_cast<size_t>(column));
    }
    void SetSubItem(int column, const std::string& text) override {
        columns_.at(static_cast<size_t>(column)) = text;
    }

private:
    std::array<std::string, vcCount> columns_;
};

// The window's list view: every entry the list holds, then the new ones. A million entries
// cost their ids in one buffer, not an object with texts each.
class WindowListView : public host::ListView {
public:
    WindowListView(host::Table& list, const EntryChanges& changes) : list_(list) {
        const std::unordered_set<std::string> gone(changes.removed.begin(), changes.removed.end());
        auto ids = list.Select("SELECT {#oid} FROM {} ORDER BY {#record}");
        ids->Start();
        while (ids->Next()) {
            const std::string oid = ids->Text(0);
            if (gone.count(oid)) continue;
            ends_.push_back(static_cast<std::uint32_t>(oids_.size() + oid.size()));
            oids_ += oid;
        }
        stored_.reserve(ends_.size());
        for (std::uint32_t i = 0; i < ends_.size(); ++i) stored_.emplace_back(*this, i);
        for (const auto& e : changes.stored) added_.emplace_back(e);
    }
    int Count() const override { return static_cast<int>(stored_.size() + added_.size()); }
    host::ListItem& Item(int index) override {
        const auto i = static_cast<size_t>(index - 1);
        if (index < 1 || i >= stored_.size() + added_.size())
            throw host::AutomationError(9, "ListItems", "Index außerhalb des gültigen Bereichs");
        return i < stored_.size() ? static_cast<host::ListItem&>(stored_[i])
                                  : added_[i - stored_.size()];
    }
    const NewItem& Added(size_t i) const { return added_[i]; }

    std::string Oid(std::uint32_t i) const {
        const std::uint32_t begin = i ? ends_[i - 1] : 0;
        return oids_.substr(begin, ends_[i] - begin);
    }
    std::string Payer(std::uint32_t i) const {
        auto q = list_.Select("SELECT {ZAHLER} FROM {} WHERE {#oid} = ?1");
        q->Start({host::Variant(Oid(i))});
        return q->Next() ? q->Text(0) : std::string();
    }

private:
    host::Table& list_;
    std::string oids_;                 // the ids of the stored entries, one after the other
    std::vector<std::uint32_t> ends_;  // where each ends in oids_
    std::vector<StoredItem> stored_;
    std::vector<NewItem> added_;
};

std::string StoredItem::Text() const { return view_->Payer(index_); }
std::string StoredItem::SubItem(int column) const {
    return column == vcOid ? view_->Oid(index_) : std::string();
}

class IdCollection : public host::Collection {
public:
    explicit IdCollection(std::vector<std::string> ids) : ids_(std::move(ids)) {}
    int Count() const override { return static_cast<int>(ids_.size()); }
    host::Variant Item(int index) const override {
        return host::Variant(ids_.at(static_cast<size_t>(index - 1)));
    }
    void Remove(int index) override { ids_.erase(ids_.begin() + (index - 1)); }

private:
    std::vector<std::string> ids_;
};

host::Variant DateValue(const std::optional<host::Date>& d) {
    return d ? host::Variant(*d) : host::Variant();
}

// The values the list view does not carry, written by the host into the stored record.
void WriteSepaValues(host::Table& table, const std::string& oid, const DebitEntry& e) {
    table.GotoOid(oid);
    auto& f = table.GetFields();
    // An entry typed in by hand has no mandate record: the run then finds none to mark and
    // leaves it at that.
    const std::string mandateTable = e.mandateTable.empty() ? kDebitListTable : e.mandateTable;
    const std::pair<const char*, host::Variant> values[] = {
        {"IBAN", host::Variant(kmdta::bankids::Compact(e.iban))},
        {"SWIFTBIC", host::Variant(kmdta::bankids::Compact(e.bic))},
        {"Ausfuehrungsdatum", DateValue(e.dueDate)},
        {"Lastschriftfolge", host::Variant(e.sequence)},
        {"Lastschriftart", host::Variant(e.art)},
        {"Mandat", host::Variant(e.mandate)},
        {"Unterschrift", DateValue(e.signedOn)},
        {"MandatTabelle", host::Variant(mandateTable)},
        {"MandatOid", host::Variant(e.mandateOid)},
        {"ZahlungsinstrumenteKz", host::Variant(e.instrument)},
        {"Zahlungsschluessel", host::Variant(e.paymentKey)},
    };
    for (const auto& [name, value] : values) f.Item(name).SetValue(value);
    table.Write(0);
}

}  // namespace

bool StoreEntries(kmdta::CKMDTA& addon, host::Application& app, const EntryChanges& changes,
                  QString& error) {
    error.clear();
    // An entry a run has marked as transmitted is paid: stored anew under another id it
    // would be paid a second time.
    try {
        for (const auto& e : changes.stored)
            if (!e.oid.empty() &&
                host::IsTransmittedMark(LoadEntry(app.GetDatabase(), e.oid).bankCode)) {
                error = QString::fromStdString(
                    "Der Eintrag für '" + e.payer +
                    "' ist schon übertragen (BLZ \"OK\") und kann nicht mehr geändert werden. "
                    "Er verlässt die Liste beim nächsten Lauf.");
                return false;
            }
    } catch (const host::AutomationError& err) {
        error = QString::fromStdString(err.description());
        return false;
    }
    EntryChanges all = changes;
    for (const auto& e : changes.stored)
        if (!e.oid.empty()) all.removed.push_back(e.oid);
    auto& db = app.GetDatabase();
    try {
        auto table = db.GetTables().Item(kDebitListTable);
        WindowListView view(*table, all);
        IdCollection removed(all.removed);
        db.BeginTransaction();
        try {
            addon.SaveDebitEntries(app, view, removed);
            if (addon.LastCallFailed()) {
                db.RollbackTransaction();  // the add-on has shown why
                return false;
            }
            for (size_t i = 0; i < changes.stored.size(); ++i) {
                const DebitEntry& e = changes.stored[i];
                if (!e.iban.empty()) WriteSepaValues(*table, view.Added(i).SubItem(vcOid), e);
            }
        } catch (const host::AutomationError&) {
            db.RollbackTransaction();
            throw;
        }
        db.CommitTransaction();
    } catch (const host::AutomationError& e) {
        error = QString::fromStdString(e.description());
        return false;
    }
    return true;
}

}  // namespace hostapp
