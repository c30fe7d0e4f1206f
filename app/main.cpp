#include <cstdio>
int main() { std::puts("sablewick"); return 0; }
