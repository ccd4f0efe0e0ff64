// How the skinned windows and their controls are presented to assistive technology.
#pragma once

namespace tavimo::windowkit {

// Makes the toolkit present the controls as what they are to the user; once per program.
void installAccessibility();

} // namespace tavimo::windowkit
