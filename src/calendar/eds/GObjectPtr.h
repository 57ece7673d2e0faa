#pragma once
// Owning references to GLib objects for C++ members and locals.
#include <glib-object.h>

#include <memory>
#include <utility>

struct GObjectUnref {
    void operator()(gpointer object) const
    {
        if (object)
            g_object_unref(object);
    }
};

// Holds one reference; adopt() takes a reference the caller owns (transfer
// full), ref() adds one of its own (transfer none). A copy holds its own.
template<class T>
class GObjectPtr {
public:
    GObjectPtr() = default;
    static GObjectPtr adopt(T* object) { return GObjectPtr(object); }
    static GObjectPtr ref(T* object) { return GObjectPtr(object ? static_cast<T*>(g_object_ref(object)) : nullptr); }

    GObjectPtr(const GObjectPtr& other)
        : m_ptr(other ? static_cast<T*>(g_object_ref(other.get())) : nullptr)
    {
    }
    GObjectPtr& operator=(const GObjectPtr& other)
    {
        if (this != &other)
            m_ptr.reset(other ? static_cast<T*>(g_object_ref(other.get())) : nullptr);
        return *this;
    }
    GObjectPtr(GObjectPtr&&) noexcept = default;
    GObjectPtr& operator=(GObjectPtr&&) noexcept = default;

    T* get() const { return m_ptr.get(); }
    explicit operator bool() const { return bool(m_ptr); }
    void reset() { m_ptr.reset(); }

private:
    explicit GObjectPtr(T* object)
        : m_ptr(object)
    {
    }
    std::unique_ptr<T, GObjectUnref> m_ptr;
};

struct GErrorFree {
    void operator()(GError* error) const
    {
        if (error)
            g_error_free(error);
    }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;
