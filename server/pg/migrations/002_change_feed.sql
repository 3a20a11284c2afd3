-- Several servers share one database and keep its players in memory: every committed write of
-- a player tells them which one, on the channel "zumi_players" (a notification goes out at
-- commit, in commit order, and never for a rolled-back write). A write of every player at once
-- (a period's end) sets zumi.bulk for its transaction and says "all" instead of a million ids.
-- PostgreSQL's own: LISTEN/NOTIFY and a PL/pgSQL trigger.
CREATE FUNCTION zumi_player_changed() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF coalesce(current_setting('zumi.bulk', true), '') <> 'on' THEN
    PERFORM pg_notify('zumi_players', NEW.id::text);
  END IF;
  RETURN NULL;
END
$$;
CREATE TRIGGER players_changed AFTER INSERT OR UPDATE ON players
  FOR EACH ROW EXECUTE FUNCTION zumi_player_changed();
