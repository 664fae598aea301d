// The process-start floor of the benchmark: a C++ program that does nothing.
int main() { return 0; }
