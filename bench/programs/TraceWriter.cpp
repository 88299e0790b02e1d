// A program that only writes a trace: it reads the lines of IN, then writes them to OUT as the
// simulator writes its trace. The whole-process benchmark compares the simulator with it.

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: trace-writer IN OUT\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(std::move(line));
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    for (const std::string& line : lines) {
        out.write(line.data(), static_cast<std::streamsize>(line.size()));
        out.put('\n');
    }
    out.flush();
    return out ? 0 : 1;
}
