// Made by make_server_code.py with python3-qrcodegen: encode_text("192.168.1.20", Ecc.LOW).
// Version 1, level Q, mask 6. Do not edit.
#pragma once

namespace main::setting::testdata {

constexpr const char kServerCodeText[] = "192.168.1.20";
constexpr int kServerCodeSide = 21;
// Row by row from the top; "#" dark.
constexpr const char* kServerCodeRows[kServerCodeSide] = {
    "#######...##..#######",
    "#.....#.##.#..#.....#",
    "#.###.#...##..#.###.#",
    "#.###.#.#.###.#.###.#",
    "#.###.#.#.#.#.#.###.#",
    "#.....#..#.#..#.....#",
    "#######.#.#.#.#######",
    "........##...........",
    ".#.####.#######.##.#.",
    "#.#.##..##.#....#.#..",
    ".####.#.#..#.#.#..###",
    ".....#.#.##..#.#.####",
    "#########..####.#####",
    "........####.###...##",
    "#######..#.#.#..#.##.",
    "#.....#.#.....#.#.#..",
    "#.###.#.#..##.##.####",
    "#.###.#.##..#####....",
    "#.###.#...####.#.####",
    "#.....#.#..##....#.#.",
    "#######..#..##....##.",
};

}  // namespace main::setting::testdata
