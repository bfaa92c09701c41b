// Korvane: the program. Start-up is built up subsystem by subsystem; for now
// it only starts and ends.
int main() { return 0; }
