// One owner for every handle-like resource: a traits type names the handle, its empty value and
// how it is closed. Move-only and portable: the Windows aliases and the run's ports share it.
#pragma once

#include <utility>

namespace base {

// Traits supply:
//   using Handle = ...;
//   static Handle Invalid();          what an empty owner holds
//   static bool IsValid(Handle);      false for every value that needs no closing
//   void Close(Handle) const;         static too where closing needs no state
// Traits with state (the window a paint context belongs to, the port that freed a string)
// travel with the handle; stateless traits cost nothing.
template <typename Traits>
class UniqueResource : private Traits {
 public:
  using Handle = typename Traits::Handle;

  UniqueResource() noexcept : m_handle(Traits::Invalid()) {}
  explicit UniqueResource(Handle handle, Traits traits = Traits()) noexcept
      : Traits(std::move(traits)), m_handle(handle) {}
  ~UniqueResource() { Reset(); }

  UniqueResource(UniqueResource&& other) noexcept
      : Traits(static_cast<Traits&&>(other)), m_handle(other.Take()) {}
  UniqueResource& operator=(UniqueResource&& other) noexcept {
    if (this != &other) {
      Reset();
      static_cast<Traits&>(*this) = static_cast<Traits&&>(other);
      m_handle = other.Take();
    }
    return *this;
  }
  UniqueResource(const UniqueResource&) = delete;
  UniqueResource& operator=(const UniqueResource&) = delete;

  Handle Get() const noexcept { return m_handle; }
  explicit operator bool() const noexcept { return Traits::IsValid(m_handle); }

  // Gives up ownership without closing. Named Take, not Release: on a COM pointer Release
  // would read as the interface's own call.
  [[nodiscard]] Handle Take() noexcept { return std::exchange(m_handle, Traits::Invalid()); }

  void Reset(Handle handle = Traits::Invalid()) noexcept {
    const Handle previous = std::exchange(m_handle, handle);
    if (Traits::IsValid(previous)) this->Close(previous);
  }

 private:
  Handle m_handle;
};

// The common case: null is the one empty value.
template <typename NullableHandle>
struct NullIsEmpty {
  using Handle = NullableHandle;
  static Handle Invalid() { return nullptr; }
  static bool IsValid(Handle handle) { return handle != nullptr; }
};

// ...and one function closes the handle.
template <typename NullableHandle, auto CloseFunction>
struct ClosedBy : NullIsEmpty<NullableHandle> {
  static void Close(NullableHandle handle) { CloseFunction(handle); }
};

// A COM interface pointer owning one reference.
template <typename Interface>
struct ComReferenceTraits : NullIsEmpty<Interface*> {
  static void Close(Interface* handle) { handle->Release(); }
};

template <typename Interface>
using UniqueComPointer = UniqueResource<ComReferenceTraits<Interface>>;

// A call that is due once, such as leaving an apartment that was entered: the handle says
// whether it is still due, the target is the object that makes it.
template <typename Target, void (Target::*Call)()>
struct DueCallTraits {
  using Handle = bool;
  static Handle Invalid() { return false; }
  static bool IsValid(Handle due) { return due; }
  void Close(Handle) const { (target->*Call)(); }

  Target* target = nullptr;
};

template <typename Target, void (Target::*Call)()>
using UniqueCall = UniqueResource<DueCallTraits<Target, Call>>;

}  // namespace base
