// fsync() in the page: the program waits (ASYNCIFY) until the file system its file lies on has
// kept what it holds, and hears EIO when that failed. The page's kept directory (site/
// kept_files.js) writes its changes to the browser's store there, so that a save is in the store
// before the editor says it is done, or is refused with the editor's own message.
//
// Emscripten's own fd_sync waits the same way but hands a failure back as a function, which the
// program reads as 0: a full store would pass for a kept save.
mergeInto(LibraryManager.library, {
  fd_sync__deps: ['$FS'],
  fd_sync__sig: 'ii',
  fd_sync: function(fd) {
    return Asyncify.handleSleep(function(wakeUp) {
      var stream = FS.getStream(fd);
      if (!stream) {
        wakeUp({{{ cDefine('EBADF') }}});
        return;
      }
      var mount = stream.node.mount;
      if (!mount.type.syncfs) {
        wakeUp(0);
        return;
      }
      mount.type.syncfs(mount, false, function(err) {
        wakeUp(err ? {{{ cDefine('EIO') }}} : 0);
      });
    });
  },
});
