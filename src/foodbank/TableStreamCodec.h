#pragma once
// The table streams of version-7 bank files. Each stream is one whole table,
// its structure and its rows. The older platform's own binary table format
// cannot be read here; the streams are read and written through this one
// interface, whose codec in use is a self-describing format of our own
// (magic, field definitions, then typed rows), so that a codec for the older
// format can take its place without touching the bank module.

#include "core/Errors.h"

class QIODevice;

namespace dataset {
class DataSet;
}

// A stream that cannot be read as a table: cut short, not a table stream, or
// holding values that do not fit its own structure.
class TableStreamError : public AppError
{
public:
    using AppError::AppError;
};

class TableStreamCodec
{
public:
    virtual ~TableStreamCodec() = default;
    // Writes the table (fields and every row in its current order) at the
    // device's position.
    virtual void write(QIODevice& out, dataset::DataSet& table) const = 0;
    // Reads the stream at the device's position into `table`, which is made
    // anew with the stream's own fields; raises TableStreamError.
    virtual void read(QIODevice& in, dataset::DataSet& table) const = 0;
};

// The codec the bank module uses.
const TableStreamCodec& BankTableStreamCodec();
