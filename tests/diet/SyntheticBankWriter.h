#pragma once
// Writes a synthetic bank (tests/support/SyntheticBank.h) into an open bank
// module through its one write path, in one transaction.

#include "support/SyntheticBank.h"

#include "diet/BankSchema.h"
#include "diet/UnitVelmora_Q11.h"

inline void writeSyntheticBank(TVM_Q11& vm, const SyntheticBank& bank)
{
    db::Database::Transaction tx(vm.database());
    for (const SyntheticRow& row : bank.rows)
        vm.PostRow(BankSchema::tableByName(row.table)->tag, row.values);
    tx.commit();
}

inline SyntheticBankSpec syntheticSpec(int recipes, quint32 seed = 7)
{
    SyntheticBankSpec spec;
    spec.seed = seed;
    spec.recipes = recipes;
    spec.ingredients = qMax(20, recipes / 4);
    spec.groups = qMax(4, recipes / 200);
    spec.nutrientColumns = BankSchema::nutrientColumns();
    return spec;
}
