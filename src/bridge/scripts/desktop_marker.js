window.parvane = window.parvane || {}; window.parvane.desktop = true;
