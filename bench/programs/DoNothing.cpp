// A C++ program that does nothing: what starting a process costs, for the start-up benchmark.

#include <string>

int main(int argc, char**) { return std::string(static_cast<std::size_t>(argc), 'x').size() > 1000 ? 1 : 0; }
