#pragma once

#include <glib-object.h>

#include <memory>

namespace vantle::shell {

// Owning holders for GLib and GObject values: each is freed by its own function when the holder goes.
template <auto Free> struct FreeWith {
    template <typename T> void operator()(T* value) const noexcept { Free(value); }
};

template <typename T, auto Free> using GPtr = std::unique_ptr<T, FreeWith<Free>>;

// One reference to a GObject (or a subclass such as a widget or a WebKit object).
template <typename T> using GObjectPtr = GPtr<T, g_object_unref>;
using GCharPtr = GPtr<gchar, g_free>;
using GErrorPtr = GPtr<GError, g_error_free>;
using GBytesPtr = GPtr<GBytes, g_bytes_unref>;
using GKeyFilePtr = GPtr<GKeyFile, g_key_file_free>;
using GUriPtr = GPtr<GUri, g_uri_unref>;
// Frees the list cells only; whatever they point to has owners of its own.
using GListPtr = GPtr<GList, g_list_free>;

// Hands a holder's slot to a function's "T** out" parameter: `load(out_arg(error))`. The holder takes
// the value only when the full expression ends, so read it in a later statement, never in the same one.
template <typename Holder> class OutArg {
public:
    explicit OutArg(Holder& holder) : m_holder(holder) {}
    ~OutArg() { m_holder.reset(m_value); }
    OutArg(const OutArg&) = delete;
    OutArg& operator=(const OutArg&) = delete;
    operator typename Holder::pointer *() { return &m_value; }

private:
    Holder& m_holder;
    typename Holder::pointer m_value = nullptr;
};

template <typename Holder> OutArg<Holder> out_arg(Holder& holder) {
    return OutArg<Holder>(holder);
}

} // namespace vantle::shell
