// The real seam bounds a request whose structures carry no time-out (the
// NVMe query): still pending at its time-out, it is cancelled and fails;
// done in time, it is left alone. Run on Windows (and Wine) only, on a
// named pipe, whose wait for a client is a request that does not end by
// itself.

#ifdef _WIN32

#include <gtest/gtest.h>
#include <windows.h>
#include <winioctl.h>

#include <array>
#include <string>
#include <thread>

#include "platform/byte_order.h"
#include "platform/windows/real_win32_api.h"

namespace zentrova::platform::windows {
namespace {

// A client that connects after a while unless the request has ended, so
// that a wait nobody cancelled still ends (and the test fails rather than
// hangs).
constexpr DWORD kLateClientMs = 10000;
constexpr std::uint32_t kTimeOutMs = 200;

// The named pipe file system's requests (the DDK's ntifs.h): wait for a
// client; peek, answered with FILE_PIPE_PEEK_BUFFER (state, bytes
// available, messages, message length, then the data).
constexpr DWORD kPipeListen = CTL_CODE(FILE_DEVICE_NAMED_PIPE, 2, METHOD_BUFFERED, FILE_ANY_ACCESS);
constexpr DWORD kPipePeek = CTL_CODE(FILE_DEVICE_NAMED_PIPE, 3, METHOD_BUFFERED, FILE_READ_DATA);
constexpr std::size_t kPeekReadDataAvailable = 4;
constexpr std::size_t kPeekData = 16;

std::string PipeName() {
  return "\\\\.\\pipe\\zentrova-time-out-" + std::to_string(::GetCurrentProcessId());
}

WinHandle AsWin(HANDLE h) { return static_cast<WinHandle>(reinterpret_cast<std::uintptr_t>(h)); }

TEST(RealWin32Api, ARequestPendingAtItsTimeOutIsCancelled) {
  const std::string name = PipeName();
  const HANDLE pipe = ::CreateNamedPipeA(name.c_str(), PIPE_ACCESS_DUPLEX,
                                         PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, 0, 0, nullptr);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  const HANDLE answered = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(answered, nullptr);
  std::thread lateClient([&name, answered] {
    if (::WaitForSingleObject(answered, kLateClientMs) == WAIT_OBJECT_0) return;
    const HANDLE client = ::CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                        OPEN_EXISTING, 0, nullptr);
    if (client != INVALID_HANDLE_VALUE) ::CloseHandle(client);
  });
  const auto api = MakeRealWin32Api();
  std::uint32_t returned = 0;
  const bool ok =
      api->DeviceIoControlWithin(AsWin(pipe), kPipeListen, {}, {}, &returned, kTimeOutMs);
  const std::uint32_t error = api->GetLastError();
  ::SetEvent(answered);
  lateClient.join();
  ::CloseHandle(answered);
  ::CloseHandle(pipe);
  EXPECT_FALSE(ok);
  EXPECT_EQ(error, static_cast<std::uint32_t>(ERROR_OPERATION_ABORTED));
}

TEST(RealWin32Api, ARequestDoneInTimeGivesItsAnswer) {
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  ASSERT_TRUE(::CreatePipe(&readEnd, &writeEnd, nullptr, 0));
  DWORD written = 0;
  ASSERT_TRUE(::WriteFile(writeEnd, "abc", 3, &written, nullptr));
  const auto api = MakeRealWin32Api();
  std::array<std::uint8_t, kPeekData + 8> peek{};
  std::uint32_t returned = 0;
  const bool ok =
      api->DeviceIoControlWithin(AsWin(readEnd), kPipePeek, {}, peek, &returned, kTimeOutMs);
  ::CloseHandle(writeEnd);
  ::CloseHandle(readEnd);
  ASSERT_TRUE(ok) << api->GetLastError();
  EXPECT_EQ(ReadLe32(peek, kPeekReadDataAvailable), 3u);
  EXPECT_EQ(returned, kPeekData + 3);
}

}  // namespace
}  // namespace zentrova::platform::windows

#endif  // _WIN32
