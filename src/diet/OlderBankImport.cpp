// Readers of bank and diet-type files of earlier generations of the program.

#include "diet/UnitVelmora_Q11.h"

#include "core/Errors.h"

void TVM_Q11::ImportarBancoDeQ8(const QString& fn)
{
    throw AppError(QStringLiteral("E1494: Version-8 banks cannot be read yet: ") + fn);
}

void TVM_Q11::ImportarFormatoDe70(const QString& FilePath_VMP)
{
    throw AppError(QStringLiteral("E1453: Version-7 diet types cannot be read yet: ") + FilePath_VMP);
}
