// Login panel: server choice, remembered account, login request, and the
// hand-over to the game address.
(function () {
  "use strict";

  var REMEMBER_KEY = "morvane.account";
  var form = document.getElementById("login");
  var user = document.getElementById("user");
  var password = document.getElementById("password");
  var remember = document.getElementById("remember");
  var serverInput = document.getElementById("server");
  var chosen = document.getElementById("chosen");
  var errorBox = document.getElementById("error");
  var enter = document.getElementById("enter");

  function storage() {
    try { return window.localStorage; } catch (e) { return null; }
  }

  function showError(text, field) {
    errorBox.textContent = text;
    document.getElementById("user-field").classList.toggle("bad", field === "user");
    document.getElementById("password-field").classList.toggle("bad", field === "password");
    form.classList.remove("shake");
    void form.offsetWidth; // restart the animation
    form.classList.add("shake");
    if (field === "user") user.focus();
    if (field === "password") password.focus();
  }

  function clearError() {
    errorBox.textContent = "";
    document.getElementById("user-field").classList.remove("bad");
    document.getElementById("password-field").classList.remove("bad");
  }

  function setBusy(busy) {
    enter.disabled = busy;
    enter.textContent = busy ? "登录中…" : "登录游戏";
  }

  // server list
  var items = document.querySelectorAll("#servers li");
  function choose(li) {
    for (var i = 0; i < items.length; i++) {
      items[i].classList.toggle("on", items[i] === li);
      items[i].setAttribute("aria-selected", items[i] === li ? "true" : "false");
    }
    serverInput.value = li.getAttribute("data-id");
    chosen.textContent = li.getAttribute("data-id") + "区 " + li.getAttribute("data-name");
  }
  for (var i = 0; i < items.length; i++) {
    items[i].addEventListener("click", function () { choose(this); });
  }

  // remembered account
  var store = storage();
  var saved = store && store.getItem(REMEMBER_KEY);
  if (saved) {
    user.value = saved;
    remember.checked = true;
  }

  // an error passed back by the server when scripts were off
  var params = new URLSearchParams(location.search);
  if (params.get("error")) errorBox.textContent = params.get("error");

  user.addEventListener("input", clearError);
  password.addEventListener("input", clearError);

  form.addEventListener("submit", function (ev) {
    ev.preventDefault();
    var name = user.value.trim();
    if (!name && !password.value) return showError("请输入账号和密码", "user");
    if (!name) return showError("请输入账号", "user");
    if (!password.value) return showError("请输入密码", "password");
    clearError();
    setBusy(true);

    var body = new URLSearchParams();
    body.set("user", name);
    body.set("password", password.value);
    body.set("server", serverInput.value);
    fetch("/api/login", {
      method: "POST",
      credentials: "same-origin",
      headers: { "Accept": "application/json", "Content-Type": "application/x-www-form-urlencoded" },
      body: body.toString()
    }).then(function (res) {
      return res.json().then(function (data) { return { ok: res.ok, data: data }; });
    }).then(function (r) {
      if (!r.ok || !r.data.ok) {
        setBusy(false);
        showError((r.data && r.data.error) || "登录失败，请重试", "user");
        return;
      }
      if (store) {
        if (remember.checked) store.setItem(REMEMBER_KEY, name);
        else store.removeItem(REMEMBER_KEY);
      }
      password.value = "";
      location.href = r.data.redirect;
      // When the host application takes the game address over, this page
      // stays; make the form usable again.
      setTimeout(function () { setBusy(false); }, 3000);
    }).catch(function () {
      setBusy(false);
      showError("服务器连接失败，请稍后再试", null);
    });
  });

  // a little life in the online counter
  var online = document.getElementById("online");
  var count = 12846;
  setInterval(function () {
    count += Math.round((Math.random() - 0.45) * 14);
    online.textContent = count.toLocaleString("en-US");
  }, 2500);

  if (!user.value) user.focus(); else password.focus();

  window.addEventListener("load", function () {
    fetch("/client/onload-marker", { cache: "no-store", credentials: "same-origin" }).catch(function () {});
  });
})();
