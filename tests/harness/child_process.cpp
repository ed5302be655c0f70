/*
 * Runs a program as a child process, with stdout and stderr appended to one file and, if asked
 * for, a pipe to its stdin. A pid_ above 0 means a child whose end has not been collected yet.
 * Polling, waiting and stopping all go through reap(), which takes the exit status and gives up
 * the pid and the pipe together. Output is read back from the file, so it stays available after
 * the child has ended.
 */
#include "child_process.h"
#include "station_files.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace harness {

namespace {
constexpr auto kPollInterval = std::chrono::milliseconds(20);

std::string baseName(const std::string &path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

ChildProcess::~ChildProcess()
{
    if (pid_ > 0)
        stop();
}

void ChildProcess::start(const std::vector<std::string> &argv, const Options &options)
{
    if (argv.empty())
        throw std::invalid_argument("no program to start");
    // Without a given file the name comes from the program: "/usr/bin/node" writes to node.out in
    // the records directory.
    outputFile_ = options.outputFile.empty() ? recordsDirectory() + "/" + baseName(argv[0]) + ".out"
                                             : options.outputFile;
    int out = open(outputFile_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (out < 0)
        throw std::runtime_error("cannot open " + outputFile_ + ": " + std::strerror(errno));
    int pipeFds[2] = {-1, -1};
    // Close-on-exec keeps the original descriptors out of the new program. The copies made by dup2
    // do not have the flag, so 0, 1 and 2 stay open. A child that kept the write end would never
    // see the end of its own stdin.
    if (options.pipeStdin && pipe2(pipeFds, O_CLOEXEC) != 0) {
        close(out);
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    }
    // Built before fork because allocating memory is not allowed in the child there. The pointers
    // refer to the strings in argv, which outlive the exec call.
    std::vector<char *> args;
    for (const std::string &arg : argv)
        args.push_back(const_cast<char *>(arg.c_str()));
    args.push_back(nullptr);

    if (options.pipeStdin)
        std::signal(SIGPIPE, SIG_IGN);  // a child that died must not kill the test
    pid_t pid = fork();
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        int in = options.pipeStdin ? pipeFds[0] : open("/dev/null", O_RDONLY);
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        execvp(args[0], args.data());
        // Reached only when execvp failed. _exit skips the exit handlers and stdio buffers copied
        // from the parent. The parent sees this just as an exit with code 127, not as an exception
        // from start().
        _exit(127);
    }
    // The parent drops its copies of the child's ends. With the read end closed here, writing to a
    // dead child fails with EPIPE instead of filling the pipe.
    close(out);
    if (options.pipeStdin)
        close(pipeFds[0]);
    if (pid < 0) {
        if (options.pipeStdin)
            close(pipeFds[1]);
        throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    }
    pid_ = pid;
    stdinFd_ = options.pipeStdin ? pipeFds[1] : -1;
}

// Returns true when there is no child left to wait for. ECHILD counts as ended, with status_
// unchanged. Clearing pid_ matters because the kernel may give the number to another process,
// which stop() would then signal.
bool ChildProcess::reap(bool block)
{
    if (pid_ <= 0)
        return true;
    pid_t done = waitpid(pid_, &status_, block ? 0 : WNOHANG);
    if (done == pid_ || (done < 0 && errno == ECHILD)) {
        pid_ = -1;
        if (stdinFd_ >= 0)
            close(stdinFd_);
        stdinFd_ = -1;
        return true;
    }
    return false;
}

bool ChildProcess::running() { return !reap(false); }

// The result is the raw wait status, to be read with WIFEXITED and WEXITSTATUS: exit code 127
// appears as 32512. A timeout of 0 still checks once.
std::optional<int> ChildProcess::waitForExit(std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!reap(false)) {
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(kPollInterval);
    }
    return status_;
}

// Asks with SIGTERM first and uses SIGKILL, which cannot be caught, after the grace period; that
// is why the blocking reap can follow. Without a running child it returns the last status.
int ChildProcess::stop(std::chrono::milliseconds grace)
{
    if (pid_ <= 0)
        return status_;
    kill(pid_, SIGTERM);
    if (!waitForExit(grace)) {
        kill(pid_, SIGKILL);
        reap(true);
    }
    return status_;
}

std::string ChildProcess::output() const { return readFile(outputFile_); }

std::optional<std::string> ChildProcess::waitForOutput(const std::regex &pattern,
                                                       std::chrono::milliseconds timeout) const
{
    return waitForLine(outputFile_, pattern, timeout);
}

void ChildProcess::writeStdin(const std::string &text)
{
    if (stdinFd_ < 0)
        throw std::logic_error("the child has no stdin pipe");
    // write may take only part of the text, so the loop goes on from where it stopped. After EINTR
    // nothing was written and the same part is tried again.
    for (size_t done = 0; done < text.size();) {
        ssize_t written = write(stdinFd_, text.data() + done, text.size() - done);
        if (written < 0 && errno != EINTR)
            throw std::runtime_error(std::string("write to child: ") + std::strerror(errno));
        if (written > 0)
            done += static_cast<size_t>(written);
    }
}

}  // namespace harness
