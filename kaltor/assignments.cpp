// The assignment file as kaltor reads it: one assigned line per text line,
// its first two characters (the band type) passed over, then the upper and
// the lower level's J Ka Kc M and the observed frequency, each read as
// written and checked before the run writes anything.
#include "kaltor/kaltor.h"
#include "kaltor/nrutil.h"
#include "vexa/core/console_run.h"
#include "vexa/rotor/rotor_limits.h"
#include "vexa/rotor/rotor_text.h"
#include "vexa/rotor/whole_input.h"

#include <cerrno>
#include <cmath>
#include <string_view>
#include <string>
#include <vector>

namespace {

// The values of a line in their order, as the messages name them.
const char *const kField[9] = {"upper J", "upper Ka", "upper Kc", "upper M", "lower J",
                               "lower Ka", "lower Kc", "lower M", "frequency"};

// Line `lineno` of the assignment file `name` refused, naming what and why.
[[noreturn]] void refuse(const std::string &name, int lineno, const std::string &what, const std::string &why)
{
    std::string msg = "assignment file " + name + " line " + std::to_string(lineno) + ", " + what + ": " + why;
    input_error(msg.c_str());
}

// Reads the values of one line (its text after the band type) into `a`.
// False when the line holds no word; fatal on any value it cannot take.
bool read_line(const std::string &name, int lineno, const std::string &text, KTASSIGNMENT &a)
{
    const std::vector<std::string> tok = RotorTokens(text);
    if (tok.empty()) return false;
    const int n = tok.size() < 9 ? (int)tok.size() : 9;
    for (int i = 0; i < n; i++) {
        std::string why;
        if (i == 8) {
            why = kt_real_value(tok[i], &a.freq);
        } else if (i % 4 != 3) {
            why = kt_whole_value(tok[i], &a.lbl[i]);
        } else {
            // M is written as a real ("3.0") and compared as a whole number:
            // a fraction would be cut to another M.
            double m = 0.0;
            why = kt_real_value(tok[i], &m);
            if (why.empty() && (m != std::trunc(m) || std::fabs(m) > KT_J_MAX_LIMIT))
                why = "the value " + tok[i] + " is no M of a level (a whole number from -J to J)";
            if (why.empty()) a.lbl[i] = (int)m;
        }
        if (!why.empty()) refuse(name, lineno, "field " + std::string(kField[i]), why);
    }
    if (n < 9)
        refuse(name, lineno, "field " + std::string(kField[n]),
               "the line ends before it (a line holds upper J Ka Kc M, lower J Ka Kc M and the frequency)");
    for (int l = 0; l < 8; l += 4) {
        const int *q = a.lbl + l;
        std::string level = l == 0 ? "upper" : "lower";
        if (!RotorLevelLabel(q[0], q[1], q[2]))
            refuse(name, lineno, level + " J Ka Kc",
                   std::to_string(q[0]) + " " + std::to_string(q[1]) + " " + std::to_string(q[2]) +
                       " name no level (Ka and Kc from 0 to J, Ka + Kc = J or J + 1)");
        if (q[3] < -q[0] || q[3] > q[0])
            refuse(name, lineno, "field " + level + " M",
                   "M " + std::to_string(q[3]) + " is beyond J " + std::to_string(q[0]) + " (|M| at most J)");
    }
    return true;
}

} // namespace

bool kt_read_assignments(const std::string &name, std::vector<KTASSIGNMENT> &out)
{
    // Read whole and checked, and checked again before the outputs are put
    // in place (RunInputsFault).
    std::string why;
    WholeInput in;
    if (!in.OpenConsole(name, &why, WholeInput::kConsoleListBytes)) {
        if (errno == ENOENT) return false;
        std::string msg = "assignment file " + why;
        input_error(msg.c_str());
    }
    // Taken apart where it was read (no copy), then kept for the check before
    // the commit, also when a line refuses the file.
    RunInputGuard keep(in);
    std::string_view text = in.View();
    // A UTF-8 byte-order mark (some editors write one) is no part of the text.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    int lineno = 0;
    // A last line without a line end is read like the others.
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        lineno++;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if ((int)line.size() > KT_ASN_LINE_MAX) {
            char msg[200];
            snprintf(msg, sizeof msg, "assignment file %.119s: line %i is longer than %i characters", name.c_str(),
                     lineno, KT_ASN_LINE_MAX);
            input_error(msg);
        }
        KTASSIGNMENT a;
        if (line.size() > 2 && read_line(name, lineno, std::string(line.substr(2)), a)) out.push_back(a);
    }
    return true;
}
