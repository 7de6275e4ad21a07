// How the settings store and the file utilities pass an error on: the same number and
// description, the source replaced by the operation's name.
#pragma once

#include <exception>
#include <string>
#include <utility>

#include "common/CAddonError.h"
#include "host/AutomationError.h"

namespace kmdta {

template <class F>
decltype(auto) Reraise(const char* source, F&& f) {
    try {
        return std::forward<F>(f)();
    } catch (const host::AutomationError& e) {
        throw e.WithSource(source);
    } catch (const std::exception& e) {
        throw ToAutomationError(e, source);
    }
}

// Error 91 when there is no object to work with (no database bound yet).
template <class T>
T& Required(T* object, const char* source) {
    if (!object)
        throw host::AutomationError(91, source,
                                    "Objektvariable oder With-Blockvariable nicht festgelegt");
    return *object;
}

}  // namespace kmdta
