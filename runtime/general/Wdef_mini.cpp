#include "Wdef_mini.h"

#include "fixed_text.h"

namespace Wdef_mini {

colour_and_typeface_rec colours_and_typefaces{};

QString tProgressParams::Message() const { return fixed_text::Read(message, 201); }

void tProgressParams::SetMessage(const QString &text) { fixed_text::Write(message, 201, text); }

}  // namespace Wdef_mini
