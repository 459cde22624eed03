#pragma once
// The rename of a patient's diet file with its attachment record, which the
// patient file page's history panel does and registers in the context's
// table (`context.moduleTable<AttachmentRenameLink>()`). Empty until the
// page is set up.

#include "diet/DietFileActions.h"

struct AttachmentRenameLink
{
    DietFileActions::RenameAttachmentFn renombrar;
};
