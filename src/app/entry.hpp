// Options and the standard-input loop of the program's entry point.
#pragma once
#include "app/session.hpp"

namespace kelbo {

// Handles one option argument (it begins with '-').
void apply_option(Session& s, const char* arg);

// The usage text on standard output, then exit status 0 (1 when it could
// not be written).
[[noreturn]] void print_usage();

// Hands every line read from the file descriptor fd to run_command: a newline
// ends a line and is not kept, every other byte is; end of input ends the last
// line too. fd is read directly, not through a stdio stream.
void run_input_lines(Session& s, int fd);

// Seeds the workspace's generator (once, before the first command).
void seed_engines(Session& s, uint64_t seed);

// Sets the run's thread count: with more than one, a stream of workers
// factors the polynomials while this thread reads and writes out.
void use_threads(Session& s, unsigned threads, uint64_t seed);

// Writes out everything still pending and flushes standard output.
void finish_output(Session& s);

// The whole program: options, seeding, argument commands, standard input.
int run_program(int argc, char** argv);

}  // namespace kelbo
