/*
 * Gives a run-time-sized matrix its storage: an owned block, a slice of the shared temporary pool
 * or the caller's memory. Release needs both mat and alloced to tell what may be freed, so the two
 * change together, and new storage is obtained before the old is released. None of these calls
 * carries old elements over to new storage.
 */
#include "baselib/math/MatX.h"

#include <climits>
#include <cstdint>

#include "baselib/core/Lib.h"

zkTempFloatPool zkMatX::tempPool;

int zkMatX::ElementCount(int rows, int columns, const char* caller) {
    // Multiplied in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and pass the check.
    const int64_t count = static_cast<int64_t>(rows) * columns;
    if (rows < 0 || columns < 0 || count > INT_MAX) {
        zkLib::FatalError("%s: bad size %d x %d", caller, rows, columns);
    }
    return static_cast<int>(count);
}

zkMatX::zkMatX(int rows, int columns) : zkMatX() {
    SetSize(rows, columns);
}

zkMatX::zkMatX(int rows, int columns, float* data)
    : numRows(rows), numColumns(columns), alloced(zkFloatStorage::OUTSIDE), mat(data) {}

zkMatX::~zkMatX() {
    zkFloatStorage::Release(mat, alloced);
}

void zkMatX::SetSize(int rows, int columns) {
    const int count = ElementCount(rows, columns, "zkMatX::SetSize");
    // A pool slice or outside memory is not reused, even when large enough; the matrix moves to a
    // block of its own.
    const bool owned = mat != nullptr && alloced != zkFloatStorage::OUTSIDE && !zkFloatStorage::IsTemporary(mat);
    if (!owned || count > alloced) {
        float* fresh = zkFloatStorage::Allocate(count, "zkMatX::SetSize");
        zkFloatStorage::Release(mat, alloced);
        mat = fresh;
        alloced = zkFloatStorage::RoundedCount(count);
    }
    numRows = rows;
    numColumns = columns;
}

void zkMatX::SetData(int rows, int columns, float* data) {
    zkFloatStorage::Release(mat, alloced);
    mat = data;
    alloced = zkFloatStorage::OUTSIDE;
    numRows = rows;
    numColumns = columns;
}

void zkMatX::SetTempSize(int rows, int columns) {
    const int count = ElementCount(rows, columns, "zkMatX::SetTempSize");
    float* slice = tempPool.Take(count, "zkMatX::SetTempSize");
    zkFloatStorage::Release(mat, alloced);
    mat = slice;
    alloced = zkFloatStorage::RoundedCount(count);
    numRows = rows;
    numColumns = columns;
}
