// Runs before the game starts: the data folder lives on IndexedDB, and every save is copied there.
var Module = typeof Module !== 'undefined' ? Module : {};
(function () {
  var DATA = '/data';
  // Every game started by the page plays as on a phone, with the shipped content and the kept data.
  if (!Module.arguments) Module.arguments = ['--mobile', '--content', '/content', '--data-dir', DATA];
  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdir(DATA);
    FS.mount(IDBFS, {}, DATA);
    addRunDependency('kinhold-data');
    FS.syncfs(true, function (err) {
      if (err) console.error('kinhold: the kept data could not be read: ' + err);
      removeRunDependency('kinhold-data');
    });
  });

  // One copy at a time; writes made during a copy get one more copy after it.
  var copying = false, again = false;
  Module.kinholdSyncs = 0;
  Module.kinholdPersist = function () {
    if (copying) { again = true; return; }
    copying = true;
    FS.syncfs(false, function (err) {
      copying = false;
      if (err) console.error('kinhold: the data could not be kept: ' + err);
      else Module.kinholdSyncs++;
      if (again) { again = false; Module.kinholdPersist(); }
    });
  };
  // A phone may kill a hidden tab without warning.
  if (typeof document !== 'undefined') {
    document.addEventListener('visibilitychange', function () {
      if (document.visibilityState === 'hidden' && typeof FS !== 'undefined') Module.kinholdPersist();
    });
    window.addEventListener('pagehide', function () { Module.kinholdPersist(); });
  }
})();
