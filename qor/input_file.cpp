// The rotor input file in qor: console instantiation of the shared reader and
// writer templates of the rotor programs.
#include "qor/input_file.h"

#include <cstdio>

#include "qor/qor_io.h"
#include "vexa/rotor/rotor_file_impl.h"

static const QorFileMode kConsoleMode = {true};

BOOL QorReadRunInput(void)
{
    QorFileHooks<QORDEF> hooks = {nullptr, nullptr, nullptr};
    std::string major;
    return QorReadInputPrmT(&Qor, kConsoleMode, hooks, &major);
}

BOOL QorWriteNextInput(const std::string &path)
{
    QorTrace("QorWriteInputPrm", TRUE);
    std::string base = QorNarrow(Qor.Base_TFlnm);
    std::string text = QorInputText(&Qor, Qor.RC_Prm, nullptr, base, true);
    FILE *fp = std::fopen(path.c_str(), "w");
    bool ok = fp && std::fwrite(text.data(), 1, text.size(), fp) == text.size();
    if (fp && std::fclose(fp) != 0) ok = false;
    if (!ok) {
        QorConsole("FAILED TO CREATE ASCII INPUT FILE [%s] FOR WRITING!\n", (base + ".in").c_str());
        return FALSE;
    }
    QorTrace("QorWriteInputPrm", FALSE);
    return TRUE;
}
