#pragma once
// A temporary program folder for tests of bank and diet files, and a bank
// file as an older version left it: only a family table of its own shape.

#include "platform/db/Database.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

class BankFolderTest : public ::testing::Test
{
protected:
    QTemporaryDir root;
    QString path(const QString& rel) const { return QDir(root.path()).filePath(rel); }
};

inline void writeOldFamTable(const QString& file, const QList<db::ColumnDef>& columns, const QString& insertSql = {})
{
    db::Database old;
    db::OpenOptions o;
    o.create = true;
    old.open(file, o);
    db::TableDef fam;
    fam.name = QStringLiteral("Fam");
    fam.columns = columns;
    old.createTable(fam);
    if (!insertSql.isEmpty())
        old.exec(insertSql);
}
