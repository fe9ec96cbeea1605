// The entry of QuilloraBackupTiming (BackupTiming_bench.cpp), in a file of its own: a
// function named main cannot share a file with the namespace main.
extern "C" int quilloraBackupTiming();

int main() { return quilloraBackupTiming(); }
