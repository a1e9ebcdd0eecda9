#pragma once

// What the program relies on in the skin archive: per layout, the controls its code looks up by
// name (with the layout classes that serve), and the pictures its code names. Later code may
// rely on every name listed here.

#include <string>
#include <vector>

struct NamedControl {
    std::string name;
    // Layout classes that serve ("Label Text": either); empty: any control.
    std::string classes;
};

struct LayoutNames {
    std::string layout;
    std::vector<NamedControl> controls;
};

const std::vector<LayoutNames>& LayoutsTheProgramUses();
// Pictures the code sets on controls by name.
const std::vector<std::string>& PicturesTheProgramUses();
// Menu items the main window acts on; every one is offered by "setting.xml" or "notify.xml".
const std::vector<std::string>& MenuItemsTheMainWindowKnows();

// The picture files an attribute value names: an image attribute's descriptor, or the image
// attributes inside an attribute list (scroll bar styles, defaults).
std::vector<std::string> PicturesNamedBy(const std::string& attribute, const std::string& value);
// True when `classes` (space separated) holds `layoutClass`, or is empty.
bool ClassServes(const std::string& classes, const std::string& layoutClass);
