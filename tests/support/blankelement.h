#pragma once

#include "core/blanks/blankrecord.h"

#include <QString>

namespace zvq::test {

// A blank element for a test: in use, white, Arial 10, no text, unless told otherwise.
class BlankElement {
public:
    BlankElement(int left, int top, int width, int height) {
        r_.inuse = 1;
        r_.left = left;
        r_.top = top;
        r_.width = width;
        r_.height = height;
        r_.size = 10;
        r_.setFontName(QStringLiteral("Arial"));
    }

    BlankElement& black() {
        r_.black = 1;
        return *this;
    }
    BlankElement& text(const QString& text) {
        r_.setTextString(text);
        return *this;
    }
    // An element whose text is a template name that rendering replaces.
    BlankElement& templateName(const QString& name) {
        r_.kind = BlankRecord::kKindTemplate;
        return text(name);
    }
    BlankElement& kind(int kind) {
        r_.kind = kind;
        return *this;
    }
    BlankElement& size(int size) {
        r_.size = size;
        return *this;
    }
    BlankElement& font(const QString& name) {
        r_.setFontName(name);
        return *this;
    }
    BlankElement& bold() {
        r_.bold = 1;
        return *this;
    }

    operator BlankRecord() const { return r_; }

private:
    BlankRecord r_;
};

} // namespace zvq::test
