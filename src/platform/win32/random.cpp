// The system headers need windows.h first.
// clang-format off
#include <windows.h>
#include <bcrypt.h>
// clang-format on

#include <algorithm>
#include <cstdio>

#include "platform/os.hpp"

namespace parvane::os {
namespace {

constexpr std::size_t kChunk = std::size_t{1} << 30;

// RtlGenRandom is exported by advapi32 as SystemFunction036 and is looked up at run time: it is
// only the fallback for a system preferred generator that fails.
using RtlGenRandomFunction = BOOLEAN(WINAPI*)(PVOID, ULONG);

RtlGenRandomFunction rtl_gen_random() {
  const HMODULE advapi = ::LoadLibraryW(L"advapi32.dll");
  if (advapi == nullptr) {
    return nullptr;
  }
  return reinterpret_cast<RtlGenRandomFunction>(
      reinterpret_cast<void (*)()>(::GetProcAddress(advapi, "SystemFunction036")));
}

Error random_source_failed(NTSTATUS status) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08lX", static_cast<unsigned long>(status));
  return Error(std::string("the system's random source failed (status ") + hex + ")");
}

}  // namespace

Result<void> fill_random(std::span<std::uint8_t> out) {
  RtlGenRandomFunction fallback = nullptr;
  NTSTATUS first_failure = 0;
  while (!out.empty()) {
    const ULONG chunk = static_cast<ULONG>(std::min(out.size(), kChunk));
    if (fallback == nullptr) {
      const NTSTATUS status =
          ::BCryptGenRandom(nullptr, out.data(), chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
      if (BCRYPT_SUCCESS(status)) {
        out = out.subspan(chunk);
        continue;
      }
      first_failure = status;
      fallback = rtl_gen_random();
      if (fallback == nullptr) {
        return random_source_failed(first_failure);
      }
    }
    if (!fallback(out.data(), chunk)) {
      return random_source_failed(first_failure);
    }
    out = out.subspan(chunk);
  }
  return {};
}

}  // namespace parvane::os
