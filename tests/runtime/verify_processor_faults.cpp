// A processor fault ends the run with status 240, names the exception, and
// still closes the report file as at a normal end.
#include <csignal>
#include <sys/resource.h>
#include <thread>

#include "runtime/thread_signal_stack.hpp"
#include "tests/runtime/child_run.hpp"

namespace orvika::test {
namespace {

const Place model_place{"In the model routine, the magnitude term", "Called from the driver, evaluating the model"};

void write_three_lines() {
    write_file("report.txt", std::string(1000, 'Z'));
    bind(Unit::report_file, "report.txt");
    write_to(Unit::report_file, "title");
    write_to(Unit::report_file, "heading");
    LinePort& port = channel_port(Unit::report_file);
    port.write_line(port, "result", model_place);
}

volatile int* volatile nowhere = nullptr;

void access_violation() { *nowhere = 1; }

volatile bool keep_going = true;

__attribute__((noinline)) int recurse(int depth) {
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    return keep_going ? recurse(depth + 1) + frame[0] : 0;
}

void stack_overflow() {
    struct rlimit limit {8 << 20, 8 << 20};
    ::setrlimit(RLIMIT_STACK, &limit);
    (void)recurse(0);
}

void illegal_instruction() { __builtin_trap(); }

// The signal an integer division by zero gives; the division itself is
// undefined behaviour, which a sanitizer build stops before the processor.
void arithmetic_exception() { std::raise(SIGFPE); }

// A thread with a stack of its own for the handler, as the record workers
// hold one, overflows its stack.
void stack_overflow_in_a_thread() {
    std::thread thread([] {
        const ThreadSignalStack fault_stack;
        (void)recurse(0);
    });
    thread.join();
}

struct FaultCase {
    const char* name;
    void (*fault)();
    const char* report;
};

const FaultCase fault_cases[] = {
    {"access_violation", &access_violation,
     "Run ended abnormally: access violation (SIGSEGV)\n"
     "In the model routine, the magnitude term\nCalled from the driver, evaluating the model\n"
     "Error summary: 1 processor fault, exit status 240\n"},
    {"illegal_instruction", &illegal_instruction,
     "Run ended abnormally: illegal instruction (SIGILL)\n"
     "In the model routine, the magnitude term\nCalled from the driver, evaluating the model\n"
     "Error summary: 1 processor fault, exit status 240\n"},
    {"stack_overflow", &stack_overflow,
     "Run ended abnormally: stack overflow (SIGSEGV)\n"
     "Error summary: 1 processor fault, exit status 240\n"},
    {"stack_overflow_in_a_thread", &stack_overflow_in_a_thread,
     "Run ended abnormally: stack overflow (SIGSEGV)\n"
     "Error summary: 1 processor fault, exit status 240\n"},
    {"arithmetic_exception", &arithmetic_exception,
     "Run ended abnormally: arithmetic exception (SIGFPE)\n"
     "In the model routine, the magnitude term\nCalled from the driver, evaluating the model\n"
     "Error summary: 1 processor fault, exit status 240\n"},
};

class ProcessorFault : public InTempDirectory, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(ProcessorFault, EndsWith240AndKeepsTheReport) {
    const FaultCase& c = GetParam();
    ChildEnd end = run_child([&] {
        write_to(Unit::standard_output, " Give Input File Name (q to quit): ");
        write_three_lines();
        c.fault();
    });
    EXPECT_EQ(end.signal, 0);
    EXPECT_EQ(end.exit_status, 240);
    EXPECT_EQ(end.err, c.report);
    EXPECT_EQ(end.out, "Give Input File Name (q to quit): \n");
    EXPECT_EQ(read_file("report.txt"), "title\r\nheading\r\nresult\r\n");
}

INSTANTIATE_TEST_SUITE_P(Exceptions, ProcessorFault, ::testing::ValuesIn(fault_cases),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

}  // namespace
}  // namespace orvika::test
