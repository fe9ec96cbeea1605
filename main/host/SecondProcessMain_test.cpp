// The entry of test programs that also act as a second process; each defines
// runTestProgram.
int runTestProgram(int argc, char** argv);

int main(int argc, char** argv) { return runTestProgram(argc, argv); }
