// Throws at load on purpose; the counter started before keeps ticking.
var errorEvents = 0;
window.addEventListener("error", function () {
  errorEvents += 1;
  var el = document.getElementById("errors");
  if (el) el.textContent = errorEvents;
});

var ticks = 0;
setInterval(function () {
  ticks += 1;
  var counter = document.getElementById("counter");
  if (counter) counter.textContent = ticks;
  var errors = document.getElementById("errors");
  if (errors) errors.textContent = errorEvents;
  if (ticks === 4) {
    document.getElementById("status").textContent = "错误之后脚本仍在运行";
    fetch("/beacon?event=error-page-alive", { cache: "no-store" }).catch(function () {});
  }
}, 250);

document.addEventListener("DOMContentLoaded", function () {
  document.getElementById("again").addEventListener("click", function () {
    null.explode(); // deliberately throws a TypeError
  });
});

window.addEventListener("load", function () {
  fetch("/beacon?event=error-page-load", { cache: "no-store" }).catch(function () {});
});

undefinedAtLoad(); // deliberately undefined: throws a ReferenceError while the page loads
