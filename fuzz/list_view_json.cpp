// The list-view and removed-ids files of `kmdta save-entries`: any content is either read
// or refused with JsonLayoutError; a view that was read is written back so that reading
// that text gives the same items again.
#include "FuzzSupport.h"
#include "ListViewJson.h"
#include "host/AutomationError.h"

using namespace kmdta;

namespace {

void CheckView(std::string_view text) {
    std::unique_ptr<app::ListViewJson> view;
    try {
        view = std::make_unique<app::ListViewJson>("view.json", text);
    } catch (const app::JsonLayoutError&) {
        return;
    }
    // The add-on writes the new object id into column 8 of each item.
    for (int i = 1; i <= view->Count(); ++i) {
        auto& item = view->Item(i);
        (void)item.Text();
        if (item.SubItem(8).empty()) item.SetSubItem(8, "{OID-" + std::to_string(i) + "}");
    }
    const std::string written = app::DumpJson(view->Doc());
    app::ListViewJson again("view.json", written);  // must not throw
    if (again.Count() != view->Count()) fuzz::Violated("items lost in writing the view back");
    for (int i = 1; i <= view->Count(); ++i)
        for (int c = 1; c < app::ListViewJson::kColumns; ++c)
            if (again.Item(i).SubItem(c) != view->Item(i).SubItem(c) ||
                again.Item(i).Text() != view->Item(i).Text())
                fuzz::Violated("item " + std::to_string(i) + " changed in writing it back");
}

void CheckRemoved(std::string_view text) {
    std::unique_ptr<app::CollectionJson> ids;
    try {
        ids = std::make_unique<app::CollectionJson>("removed.json", text);
    } catch (const app::JsonLayoutError&) {
        return;
    }
    const int n = ids->Count();
    for (int i = 1; i <= n; ++i) (void)ids->Item(i).ToText();
    for (int i = 1; i <= n; ++i) ids->Remove(1);
    if (ids->Count() != 0) fuzz::Violated("ids left after removing every one");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::AsText(data, size);
    CheckView(text);
    CheckRemoved(text);
    return 0;
}
