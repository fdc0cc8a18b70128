// The operating system services of platform.h on Linux.
#include "hosting/platform.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "rules/errors.h"

namespace arena::platform {

// The executable's path comes from the /proc/self/exe link. If the link cannot be read, the
// current working directory is returned instead of an error.
std::filesystem::path executable_directory() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::current_path() : self.parent_path();
}

long process_id() { return static_cast<long>(getpid()); }
bool is_terminal(std::FILE* stream) { return isatty(fileno(stream)) != 0; }
bool stdout_is_terminal() { return is_terminal(stdout); }
const char* library_file_name() { return "libia.so"; }
// On Linux, a library's rand draws from the same libc state, so this single srand is enough.
void seed_library_generator(unsigned int seed) { std::srand(seed); }

std::filesystem::path make_private_folder(const std::filesystem::path& parent, const std::string& prefix) {
  // mkdtemp replaces the six trailing X's in place and creates the folder with mode 0700. The
  // edited pattern string is therefore the returned path.
  std::string pattern = (parent / (prefix + "XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) {
    throw SetupError("cannot create a folder in '" + parent.string() + "': " + std::strerror(errno));
  }
  return pattern;
}

std::optional<std::chrono::nanoseconds> thread_cpu_time() {
  timespec now{};
  // This clock counts only the calling thread's time. A failed read gives nullopt rather than a
  // zero that would look like a real reading.
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0) return std::nullopt;
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

DynamicLibrary::DynamicLibrary(const std::filesystem::path& file) {
  // RTLD_NOW resolves every import at load, so a missing one fails here with dlerror's text
  // instead of later, mid-call. RTLD_LOCAL keeps the library's symbols out of later lookups.
  handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* why = dlerror();
    throw SetupError(why != nullptr ? why : "unknown loader error");
  }
}

DynamicLibrary::~DynamicLibrary() { dlclose(handle_); }

void* DynamicLibrary::symbol(const char* name) const { return dlsym(handle_, name); }

OutputFile::OutputFile(const std::filesystem::path& file) {
  // O_CLOEXEC keeps the trace descriptor out of any program this process executes.
  fd_ = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) throw SetupError("cannot write the trace file '" + file.string() + "'" + system_reason());
}

OutputFile::~OutputFile() { close(fd_); }

OutputFile::Capture::Capture(const OutputFile& file) {
  // The flush sends output still buffered for the old target to that target before descriptor 1
  // changes beneath the buffer.
  std::fflush(stdout);
  // This duplicate of the original stdout is what the destructor puts back.
  saved_ = dup(STDOUT_FILENO);
  dup2(file.fd_, STDOUT_FILENO);
}

OutputFile::Capture::~Capture() {
  // Flushing before the restore makes the library's buffered text land in the trace file, not on
  // the terminal.
  std::fflush(stdout);
  dup2(saved_, STDOUT_FILENO);
  close(saved_);
}

}  // namespace arena::platform
