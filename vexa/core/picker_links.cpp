// The link record of the file pickers, empty until the shell fills it.
#include "vexa/core/picker_links.h"

FILEPICKERLINKDEF FilePickerLink = {};
