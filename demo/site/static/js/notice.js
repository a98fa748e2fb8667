// Tabs of the notice box.
(function () {
  "use strict";
  var buttons = document.querySelectorAll(".tabs button");
  for (var i = 0; i < buttons.length; i++) {
    buttons[i].addEventListener("click", function () {
      for (var j = 0; j < buttons.length; j++) {
        var on = buttons[j] === this;
        buttons[j].classList.toggle("on", on);
        document.getElementById(buttons[j].getAttribute("data-tab")).hidden = !on;
      }
    });
  }
})();
