#include "installer/snippets.hpp"

namespace orv::installer {

// Each snippet begins and ends with a line feed, so that its lines stand on
// lines of their own wherever it is put.

const char* const code1 =
    "\n"
    "                                            <option value=\"Orv Tandrel Pim\">Orv Tandrel Pim</option>\n";

// Opens the variant container and does not close it: the host line that is
// written again after the snippet closes it.
const char* const code2 =
    "\n"
    "                                    <div id=\"tandrel_pim_container\" class=\"hidden\">\n"
    "                                        <select id=\"option_menu_tandrel_pim\" name=\"option_menu_tandrel_pim\" >\n"
    "                                            <option value=\"\" disabled selected>Select an Orv Tandrel Pim option:</option>\n"
    "                                            <option value=\"Orv Tandrel Pim 1A\">1A</option>\n"
    "                                            <option value=\"Orv Tandrel Pim 1B\">1B</option>\n"
    "                                            <option value=\"Orv Tandrel Pim F.T.W.\">F.T.W.</option>\n"
    "                                            <option value=\"Orv Dacro Tandrel Pim 1A\">Dacro 1A</option>\n"
    "                                            <option value=\"Orv Dacro Tandrel Pim 1B\">Dacro 1B</option>\n"
    "                                            <option value=\"Orv Dacro Tandrel Pim F.T.W.\">Dacro F.T.W.</option>\n"
    "                                        </select> \n";

const char* const code3 =
    "\n"
    "toggleOrvTandrelPimOptions();\n";

// Ends inside the variant listener's last else block: the three host lines
// written again after the snippet close that block, the listener call and the
// function.  The last line ends in eight spaces.
const char* const code4 =
    "\n"
    "function toggleOrvTandrelPimOptions() {\n"
    "    var strategyDropdown = document.getElementById('option_menu_strategy');\n"
    "    var tandrelpimOptions = document.getElementById('tandrel_pim_container'); // Container for tandrel pim\n"
    "    var tandrelpimMenu = document.getElementById('option_menu_tandrel_pim'); // Dropdown for tandrel pim\n"
    "    var modeOptions = document.getElementById('mode_container'); // Container for mode options\n"
    "    var modeSelect = document.getElementById('option_menu_mode'); // Mode dropdown\n"
    "\n"
    "    // Event listener for strategy selection\n"
    "    strategyDropdown.addEventListener('change', function () {\n"
    "        if (this.value === 'Orv Tandrel Pim') {\n"
    "            tandrelpimOptions.classList.remove('hidden'); // Show tandrel pim container\n"
    "            tandrelpimMenu.setAttribute('required', 'required'); // Make tandrel pim dropdown required\n"
    "        } else {\n"
    "            tandrelpimOptions.classList.add('hidden'); // Hide tandrel pim container\n"
    "            tandrelpimMenu.removeAttribute('required'); // Remove required attribute\n"
    "            tandrelpimMenu.value = \"\"; // Reset the selected value\n"
    "            modeOptions.classList.add('hidden'); // Hide mode options container\n"
    "            modeSelect.removeAttribute('required'); // Remove required attribute from mode select\n"
    "        }\n"
    "    });\n"
    "\n"
    "    // Event listener for tandrel pim menu selection\n"
    "    tandrelpimMenu.addEventListener('change', function () {\n"
    "        if (this.value === 'Orv Dacro Tandrel Pim 1A' || this.value === 'Orv Dacro Tandrel Pim 1B' || this.value === 'Orv Dacro Tandrel Pim F.T.W.') {\n"
    "            modeOptions.classList.add('hidden'); // Hide mode options container\n"
    "            modeSelect.removeAttribute('required'); // Remove required attribute from mode select\n"
    "        } else if (this.value === 'Orv Tandrel Pim 1A' || this.value === 'Orv Tandrel Pim 1B' || this.value === 'Orv Tandrel Pim F.T.W.') {\n"
    "            modeOptions.classList.remove('hidden'); // Show mode options container\n"
    "            modeSelect.setAttribute('required', 'required'); // Make mode select required\n"
    "        } else {\n"
    "            modeOptions.classList.add('hidden'); // Hide mode options container by default\n"
    "            modeSelect.removeAttribute('required'); // Remove required attribute by default        \n";

namespace anchors {

const char* const strategy_option = "<option value=\"Velthorn\">Velthorn</option> ";

const char* const centre_input =
    "                                        <input type=\"number\" id=\"morvessaDial_center_input\" "
    "name=\"morvessaDial_center\" placeholder=\"Your lucky number\" min=\"1\" max=\"36\">";

const char* const toggle_call = "toggleQuellinOptions();";

const char* const input_reset = "morvessaInput.value = \"\";";

}  // namespace anchors

}  // namespace orv::installer
