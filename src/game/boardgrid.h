#pragma once

#include "game/numbermask.h"

// Where each number sits on a tombola board, as the hall knows it: nine
// rows of ten, one ten to a row (1-10, 11-20, ... 81-90). The traditional
// board splits the same grid into six blocks of fifteen: the columns in two
// halves of five, the rows in three bands of three. Every view of the board
// (the hall's, the organiser's small one, the phones' page) places numbers
// by this one rule and only scales it.
namespace game {

inline constexpr int boardRows = 9;
inline constexpr int boardColumns = 10;
inline constexpr int blockRows = 3;      // rows of a block of fifteen
inline constexpr int blockColumns = 5;   // columns of a block of fifteen

struct BoardCell
{
    int row = 0;         // 0 to 8
    int column = 0;      // 0 to 9
    int blockRow = 0;    // 0 to 2: which band of three rows
    int blockColumn = 0; // 0 or 1: which half of the columns
};

constexpr BoardCell boardCell(int number)
{
    const int row = (number - lowestNumber) / boardColumns;
    const int column = (number - lowestNumber) % boardColumns;
    return {row, column, row / blockRows, column / blockColumns};
}

// The gaps between blocks that lie before a cell, across and down; a board
// of six blocks puts one gap between the halves and two between the bands.
inline constexpr int blockGapsAcross = 1;
inline constexpr int blockGapsDown = 2;

} // namespace game
