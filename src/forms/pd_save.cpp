// The working picture saved to a file the user names.
#include "pd_unit.h"

#include <new>

#include "atomic_file.h"
#include "file_dialogs.h"
#include "message_box.h"
#include "picture_save.h"
#include "readouts.h"
#include "wait_cursor.h"

using namespace duskline;
using duskline::platform::ShowMessage;

namespace {

// The last part of a path, for messages.
std::string file_name_of(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

// Saves the picture as the display shows it, darkened as far as it has been,
// as PNG or JPEG by the name's extension. The old file at that name stays
// whole until the new one is written whole, and stays as it was when the
// save fails. During a run the picture is half done: nothing is saved.
void Tpd_form::save_buttonClick() {
    if (run.busy())
        return;
    const std::optional<std::string> path = platform::ask_where_to_save(suggested_save_name);
    if (!path)
        return;
    const std::optional<platform::SavedFormat> format = platform::saved_format_for(*path);
    if (!format) {
        ShowMessage("error: the image can be saved as PNG (.png) or JPEG (.jpg) only");
        return;
    }
    const Picture& picture = display_image->picture();
    try {
        const platform::WaitCursor waiting;
        platform::write_file_atomically(*path, platform::encoded_for_saving(picture, *format));
    } catch (const std::bad_alloc&) {
        ShowMessage(out_of_memory_message("save", picture.width(), picture.height()));
        return;
    } catch (const platform::FileNotWritten& why) {
        ShowMessage("error: the image could not be saved as " + file_name_of(*path) + ": " +
                    why.what());
        return;
    } catch (...) {
        ShowMessage("error: the image could not be saved as " + file_name_of(*path));
        return;
    }
    suggested_save_name = file_name_of(*path);
}
