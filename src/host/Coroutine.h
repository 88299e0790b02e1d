#pragma once

// C++20 coroutines; older standard libraries (the WebAssembly toolchain's) still keep them in
// std::experimental.
#if __has_include(<coroutine>)
#include <coroutine>
namespace ll::coro {
using std::coroutine_handle;
using std::suspend_always;
}  // namespace ll::coro
#else
#include <experimental/coroutine>
namespace ll::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
}  // namespace ll::coro
#endif
